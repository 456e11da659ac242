#pragma once

#include <string>

#include "platform/core/Error.h"

namespace platform {

// Errors a web engine reports for a page it will not show. Network failures use UrlError's
// domain instead.
class WebViewError {
 public:
  static constexpr const char* kDomain = "WebKitErrorDomain";

  enum Code : long {
    kCannotShowMimeType = 100,
    kCannotShowUrl = 101,
    // A load cut short because another navigation replaced it.
    kFrameLoadInterrupted = 102,
  };

  static Error make(Code code, const std::string& failingUrl = {});
};

}  // namespace platform
