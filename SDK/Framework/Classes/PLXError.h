#pragma once

#include <string>

#include "platform/core/Error.h"

// The sender SDK's errors: domain "com.veltra.PLXError" with a fixed table of codes. The
// description of a code is not put into the user info.
class PLXError : public platform::Error {
 public:
  static constexpr const char* kDomain = "com.veltra.PLXError";

  enum Code : long {
    kNetwork = 1,
    kTimeout = 2,
    kDeviceAuthentication = 3,
    kInvalidRequest = 4,
    kCancelled = 5,
    kReplaced = 6,
    kNotAllowed = 7,
    kDuplicateRequest = 8,
    kApplicationNotFound = 20,
    kApplicationNotRunning = 21,
    kInvalidApplicationSessionID = 22,
    kMediaLoadFailed = 30,
    kInvalidMediaPlayerState = 31,
    kAppDidEnterBackground = 91,
    kUnexpectedDisconnect = 92,
    kUnknown = 99,
  };

  explicit PLXError(long code, UserInfo additionalUserInfo = {});

  // The code's text from the table, "Invalid error code <code>" for any other code.
  static std::string enumDescriptionForCode(long code);
};
