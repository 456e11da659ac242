#pragma once

#include <memory>
#include <optional>

#include "halcrest_ruvo_service_root.pb.h"

class HalcrestPlixDevice;

// Hears a content monitor's news, on the main thread.
class HalcrestContentManagerDelegate {
 public:
  virtual ~HalcrestContentManagerDelegate() = default;
  // No content when the device shows nothing of the idle-screen application.
  virtual void halcrestPlixDeviceDidUpdateContent(
      const std::shared_ptr<HalcrestPlixDevice>& /*device*/,
      const std::optional<halcrest::GetSecondScreenExperienceResponse>& /*content*/) {}
};
