/*
 * Builds platform::Error values for the socket's failures and keeps no state. Failures of the
 * socket itself go under kDomain with a number from the Code enum; the fixed ones take their text
 * from a string table, the others from the caller. Resolver and TLS failures keep the foreign
 * number as their code under a domain of their own, and system errors are left to
 * platform::posixError.
 */
#include "SDK/Framework/sdk-socket/PLX_QueuedSocketError.h"

#include "platform/core/Bundle.h"
#include "platform/net/DatagramSocket.h"
#include "platform/net/PosixError.h"

using platform::Error;

namespace {

constexpr const char* kStringTable = "QueuedSocket";
constexpr const char* kRecoverySuggestionKey = "LocalizedRecoverySuggestion";

// The fixed texts go through here: the key is looked up in the main bundle under kStringTable,
// with the English defaultText passed along.
Error localized(long code, const char* key, const char* defaultText) {
  return Error::make(PLX_QueuedSocketError::kDomain, code,
                     platform::Bundle::main().localizedString(key, defaultText, kStringTable));
}

}  // namespace

Error PLX_QueuedSocketError::badConfigError(const std::string& message) {
  return Error::make(kDomain, kBadConfigError, message);
}

Error PLX_QueuedSocketError::badParamError(const std::string& message) {
  return Error::make(kDomain, kBadParamError, message);
}

Error PLX_QueuedSocketError::connectTimeoutError() {
  return localized(kConnectTimeoutError, "QueuedSocketConnectTimeoutError",
                   "Attempt to connect to host timed out");
}

Error PLX_QueuedSocketError::readTimeoutError() {
  return localized(kReadTimeoutError, "QueuedSocketReadTimeoutError", "Read operation timed out");
}

Error PLX_QueuedSocketError::writeTimeoutError() {
  return localized(kWriteTimeoutError, "QueuedSocketWriteTimeoutError",
                   "Write operation timed out");
}

Error PLX_QueuedSocketError::readMaxedOutError() {
  return localized(kReadMaxedOutError, "QueuedSocketReadMaxedOutError",
                   "Read operation reached set maximum length");
}

Error PLX_QueuedSocketError::connectionClosedError() {
  return localized(kClosedError, "QueuedSocketClosedError", "Socket closed by remote peer");
}

Error PLX_QueuedSocketError::otherError(const std::string& message) {
  return Error::make(kDomain, kOtherError, message);
}

// The code stays the resolver's own number, so it has to be read under kNetDbDomain and not as one
// of the Code values.
Error PLX_QueuedSocketError::gaiError(int code) {
  return Error::make(kNetDbDomain, code, platform::resolverErrorText(code));
}

Error PLX_QueuedSocketError::errnoErrorWithReason(int errorNumber, const std::string& reason) {
  return platform::posixError(errorNumber, reason);
}

Error PLX_QueuedSocketError::errnoError(int errorNumber) {
  return platform::posixError(errorNumber);
}

Error PLX_QueuedSocketError::sslError(int status, const std::string& detail) {
  Error error(kSslDomain, status);
  error = error.withUserInfoValue(kRecoverySuggestionKey,
                                  std::string("Error code definition can be found in "
                                              "platform/security/TlsSession.h"));
  // Without a detail the failure reason key is left unset instead of holding an empty text.
  if (!detail.empty()) error = error.withUserInfoValue(Error::kLocalizedFailureReasonKey, detail);
  return error;
}
