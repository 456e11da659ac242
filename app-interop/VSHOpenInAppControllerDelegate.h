#pragma once

#include <optional>

#include "platform/core/Url.h"

// Both calls are optional; the defaults say "not implemented".
class VSHOpenInAppControllerDelegate {
 public:
  virtual ~VSHOpenInAppControllerDelegate() = default;
  // Opens the URL in place of the controller: whether it was opened; empty when not implemented.
  virtual std::optional<bool> openURL(const platform::Url& /*url*/) { return std::nullopt; }
  // Reports a failed hand-over in place of the controller's alert; false when not implemented.
  virtual bool notifyErrorOpeningURL(const platform::Url& /*url*/) { return false; }
};
