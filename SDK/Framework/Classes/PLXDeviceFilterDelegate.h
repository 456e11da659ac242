/*
 * Tells whoever runs a device check how it ended: with a verdict, accepted or not, or with an
 * error in place of a verdict. An implementer must supply both callbacks.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXDevice.h"
#include "platform/core/Error.h"

// The outcome of a device check.
class PLXDeviceFilterDelegate {
 public:
  virtual ~PLXDeviceFilterDelegate() = default;

  virtual void filteringFinishedForDevice(
      const std::shared_ptr<PLXDevice>& device, bool accepted,
      const std::optional<std::vector<std::string>>& availableApps, bool deviceChanged) = 0;
  virtual void filteringFailedForDevice(const std::shared_ptr<PLXDevice>& device,
                                        const platform::Error& error) = 0;
};
