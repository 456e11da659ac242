/*
 * Builds an Error from an errno value and attaches a failure reason only if one is given.
 */
#include "platform/net/PosixError.h"

#include "platform/net/DatagramSocket.h"

namespace platform {

Error posixError(int errorNumber, const std::optional<std::string>& reason) {
  Error error = Error::make(kPosixErrorDomain, errorNumber, systemErrorText(errorNumber));
  if (reason) error = error.withUserInfoValue(Error::kLocalizedFailureReasonKey, *reason);
  return error;
}

}  // namespace platform
