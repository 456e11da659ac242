/*
 * Declares the factories and numbers behind the socket's errors: the domain tells whose number an
 * error code is, and the Code enum numbers the failures that fall under kDomain.
 */
#pragma once

#include <string>

#include "platform/core/Error.h"

// The socket's error values.
struct PLX_QueuedSocketError {
  static constexpr const char* kDomain = "QueuedSocketErrorDomain";
  // The same number means different things in each domain: 8 under kDomain is kOtherError, while 8
  // here is a resolver code.
  static constexpr const char* kNetDbDomain = "kCFStreamErrorDomainNetDB";
  static constexpr const char* kSslDomain = "kCFStreamErrorDomainSSL";

  enum Code : long {
    kNoError = 0,
    kBadConfigError = 1,
    kBadParamError = 2,
    kConnectTimeoutError = 3,
    kReadTimeoutError = 4,
    kWriteTimeoutError = 5,
    kReadMaxedOutError = 6,
    kClosedError = 7,
    kOtherError = 8,
  };

  static platform::Error badConfigError(const std::string& message);
  static platform::Error badParamError(const std::string& message);
  static platform::Error connectTimeoutError();
  static platform::Error readTimeoutError();
  static platform::Error writeTimeoutError();
  static platform::Error readMaxedOutError();
  static platform::Error connectionClosedError();
  static platform::Error otherError(const std::string& message);
  // A name-lookup failure: the resolver's error number and its text.
  static platform::Error gaiError(int code);
  // The reason is handed on together with the system error number; errnoError hands on the number
  // alone.
  static platform::Error errnoErrorWithReason(int errorNumber, const std::string& reason);
  static platform::Error errnoError(int errorNumber);
  // A TLS failure with its status number.
  static platform::Error sslError(int status, const std::string& detail = {});
};
