#pragma once

#include <string>

#include "platform/core/Error.h"

// The UDP socket's error values.
struct QueuedUdpSocketError {
  static constexpr const char* kDomain = "QueuedUdpSocketErrorDomain";
  static constexpr const char* kNetDbDomain = "kCFStreamErrorDomainNetDB";

  enum Code : long {
    kNoError = 0,
    kBadConfigError = 1,
    kBadParamError = 2,
    kSendTimeoutError = 3,
    kClosedError = 4,
    kOtherError = 5,
  };

  static platform::Error badConfigError(const std::string& message);
  static platform::Error badParamError(const std::string& message);
  static platform::Error sendTimeoutError();
  static platform::Error socketClosedError();
  static platform::Error otherError(const std::string& message);
  // A name-lookup failure: the resolver's error number and its text.
  static platform::Error gaiError(int code);
  // A failed system call: the errno value, its text and, when given, the failed step.
  static platform::Error errnoErrorWithReason(int errorNumber, const std::string& reason);
  static platform::Error errnoError(int errorNumber);
};
