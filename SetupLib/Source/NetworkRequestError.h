#pragma once

#include <string>

#include "platform/core/Error.h"

// The error of one request to a device or server.
class NetworkRequestError : public platform::Error {
 public:
  static constexpr const char* kDomain = "com.veltra.plixsetup.NetworkRequestError";

  enum Code : long {
    kRequestCancelled = 1,
    kNetworkIOError = 2,
    kNetworkIOTimeout = 3,
    kInvalidResponseReceived = 4,
    kEntityNotFound = 5,
    kAccessDenied = 6,
    kServerBusy = 7,
    kOperationNotSupported = 8,
  };

  // The code must be one of Code.
  explicit NetworkRequestError(long code, UserInfo additionalUserInfo = {});

  // The fixed text of a code of Code.
  static std::string localizedDescriptionForCode(long code);
};
