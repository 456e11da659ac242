/*
 * Builds the error values the UDP socket reports. Timeout and closed errors take their text from a
 * string table, with an English default; configuration, parameter and other errors carry the
 * caller's message as it is. Look-up failures get their own domain, and errno failures go to the
 * platform's POSIX helper.
 */
#include "ThirdParty/AsyncSocket/QueuedUdpSocketError.h"

#include "platform/core/Bundle.h"
#include "platform/net/DatagramSocket.h"
#include "platform/net/PosixError.h"

using platform::Error;

namespace {

constexpr const char* kStringTable = "QueuedUdpSocket";

Error localized(long code, const char* key, const char* defaultText) {
  return Error::make(QueuedUdpSocketError::kDomain, code,
                     platform::Bundle::main().localizedString(key, defaultText, kStringTable));
}

}  // namespace

Error QueuedUdpSocketError::badConfigError(const std::string& message) {
  return Error::make(kDomain, kBadConfigError, message);
}

Error QueuedUdpSocketError::badParamError(const std::string& message) {
  return Error::make(kDomain, kBadParamError, message);
}

Error QueuedUdpSocketError::sendTimeoutError() {
  return localized(kSendTimeoutError, "QueuedUdpSocketSendTimeoutError",
                   "Send operation timed out");
}

Error QueuedUdpSocketError::socketClosedError() {
  return localized(kClosedError, "QueuedUdpSocketClosedError", "Socket closed");
}

Error QueuedUdpSocketError::otherError(const std::string& message) {
  return Error::make(kDomain, kOtherError, message);
}

Error QueuedUdpSocketError::gaiError(int code) {
  // The separate domain keeps resolver numbers apart from Code: a resolver code of 4 is not
  // mistaken for kClosedError, also 4.
  return Error::make(kNetDbDomain, code, platform::resolverErrorText(code));
}

Error QueuedUdpSocketError::errnoErrorWithReason(int errorNumber, const std::string& reason) {
  return platform::posixError(errorNumber, reason);
}

Error QueuedUdpSocketError::errnoError(int errorNumber) {
  return platform::posixError(errorNumber);
}
