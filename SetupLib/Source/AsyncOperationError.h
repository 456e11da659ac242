#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"

class AsyncOperation;

// An error that names its cause and the operation that failed with it.
class AsyncOperationError : public platform::Error {
 public:
  static constexpr const char* kFailedOperationKey = "FailedOperationKey";

  // Only the present entries go into the user information: the cause under the underlying-error
  // key, the operation (a std::shared_ptr<AsyncOperation>) under kFailedOperationKey.
  AsyncOperationError(std::string domain, long code, std::optional<platform::Error> cause,
                      std::shared_ptr<AsyncOperation> failedOperation);

  // The failed operation held by any error, when it has one.
  static std::shared_ptr<AsyncOperation> failedOperation(const platform::Error& error);
};
