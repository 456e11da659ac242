#pragma once

#include <string>

#include "platform/core/Error.h"

namespace platform {

class Url;

// Errors of URL loading: the domain, its codes and the user-info key of the failing URL.
class UrlError {
 public:
  static constexpr const char* kDomain = "UrlErrorDomain";
  static constexpr const char* kFailingUrlStringKey = "FailingURLString";

  enum Code : long {
    kUnknown = -1,
    kCancelled = -999,
    kTimedOut = -1001,
    kUnsupportedUrl = -1002,
    kCannotFindHost = -1003,
    kCannotConnectToHost = -1004,
    kNetworkConnectionLost = -1005,
    kHttpTooManyRedirects = -1007,
    kNotConnectedToInternet = -1009,
    kBadServerResponse = -1011,
    kUserCancelledAuthentication = -1012,
    kSecureConnectionFailed = -1200,
  };

  // An error of this domain with a description and, when given, the failing URL.
  static Error make(Code code, const std::string& failingUrl = {});
};

}  // namespace platform
