#pragma once

#include <optional>

#include "platform/core/Error.h"

class HalcrestRefreshOperation;

// Hears that a refresh operation is over, on the main thread.
class HalcrestRefreshOperationDelegate {
 public:
  virtual ~HalcrestRefreshOperationDelegate() = default;
  virtual void didSendSettingsUpdateRequest(HalcrestRefreshOperation& /*operation*/,
                                            const std::optional<platform::Error>& /*error*/) {}
};
