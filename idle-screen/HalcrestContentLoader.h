#pragma once

#include <functional>
#include <optional>
#include <string>

#include "halcrest_ruvo_service_root.pb.h"
#include "platform/core/Error.h"

// Turns a device's opaque backend data into the content of its card.
class HalcrestContentLoader {
 public:
  using ContentCompletion =
      std::function<void(const std::optional<halcrest::GetSecondScreenExperienceResponse>&,
                         const std::optional<platform::Error>&)>;
  virtual ~HalcrestContentLoader() = default;
  virtual void loadHalcrestContentFromData(const std::string& backendData,
                                           ContentCompletion completion) = 0;
};
