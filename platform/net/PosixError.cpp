#include "platform/net/PosixError.h"

#include <cstring>

namespace platform {

Error posixError(int errorNumber, const std::optional<std::string>& reason) {
  Error error = Error::make(kPosixErrorDomain, errorNumber, std::strerror(errorNumber));
  if (reason) error = error.withUserInfoValue(Error::kLocalizedFailureReasonKey, *reason);
  return error;
}

}  // namespace platform
