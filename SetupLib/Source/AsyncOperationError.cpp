/*
 * Packs an optional cause and the failed operation into an error's user information and reads the
 * operation back from there. The error holds a shared pointer, so it keeps the operation alive.
 */
#include "SetupLib/Source/AsyncOperationError.h"

namespace {

platform::Error::UserInfo makeUserInfo(std::optional<platform::Error> cause,
                                       std::shared_ptr<AsyncOperation> failedOperation) {
  platform::Error::UserInfo info;
  if (cause) info.emplace(platform::Error::kUnderlyingErrorKey, std::move(*cause));
  if (failedOperation)
    info.emplace(AsyncOperationError::kFailedOperationKey, std::move(failedOperation));
  return info;
}

}  // namespace

AsyncOperationError::AsyncOperationError(std::string domain, long code,
                                         std::optional<platform::Error> cause,
                                         std::shared_ptr<AsyncOperation> failedOperation)
    : platform::Error(std::move(domain), code,
                      makeUserInfo(std::move(cause), std::move(failedOperation))) {}

// The lookup names the same shared pointer type that makeUserInfo stored; an error without the
// entry gives null.
std::shared_ptr<AsyncOperation> AsyncOperationError::failedOperation(const platform::Error& error) {
  const auto* operation = error.userInfoValue<std::shared_ptr<AsyncOperation>>(kFailedOperationKey);
  return operation ? *operation : nullptr;
}
