/*
 * Base for message channels that share a connection and are told apart by namespace. Sending goes
 * from the public methods through connectedHandler to a weakly held handler, which receives the
 * channel's namespace along with the message. connect and disconnect flip one flag and call the
 * subclass hooks, so a handler has to be set and connect called before a send can succeed.
 * Subclasses use generateRequestID and requestIDOfMessage to pair requests with replies.
 */
#include "SDK/Framework/Classes/PLXPlixChannel.h"

#include <limits>

#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"

PLXPlixChannel::PLXPlixChannel(std::string protocolNamespace)
    : protocolNamespace_(std::move(protocolNamespace)) {
  PLATFORM_ASSERT(!protocolNamespace_.empty(), "Must supply a namespace");
  // The limit is inclusive: 128 characters pass, 129 fail.
  PLATFORM_ASSERT(protocolNamespace_.size() <= kMaxNamespaceLength,
                  platform::format("Namespace length is too long (%lu); maximum length is %lu",
                                   protocolNamespace_.size(), kMaxNamespaceLength));
  PLATFORM_ASSERT(protocolNamespace_.starts_with(kNamespacePrefix),
                  platform::format("Namespace must have prefix: \"%@\"", kNamespacePrefix));
}

void PLXPlixChannel::connect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (connected_) return;
  // Set before the hook runs, so that a subclass can already send from didConnect.
  connected_ = true;
  didConnect();
}

void PLXPlixChannel::disconnect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!connected_) return;
  // Cleared before the hook, so a send from didDisconnect returns false.
  connected_ = false;
  didDisconnect();
}

std::shared_ptr<PLXPlixChannelHandler> PLXPlixChannel::connectedHandler() const {
  // Gives null both when disconnected and when the handler is gone, which lets the send methods
  // test a single pointer.
  return connected_ ? handler_.lock() : nullptr;
}

bool PLXPlixChannel::sendTextMessage(const std::string& message) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "sending message: %@", message);
  const auto handler = connectedHandler();
  return handler && handler->sendTextMessage(message, protocolNamespace_);
}

bool PLXPlixChannel::sendTextMessage(const std::string& message, const std::string& destinationID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "sending message: %@", message);
  const auto handler = connectedHandler();
  return handler &&
         handler->sendTextMessageToDestinationID(message, protocolNamespace_, destinationID);
}

bool PLXPlixChannel::sendBinaryMessage(std::span<const std::uint8_t> message) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto handler = connectedHandler();
  return handler && handler->sendBinaryMessage(message, protocolNamespace_);
}

bool PLXPlixChannel::sendBinaryMessage(std::span<const std::uint8_t> message,
                                       const std::string& destinationID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto handler = connectedHandler();
  return handler &&
         handler->sendBinaryMessageToDestinationID(message, protocolNamespace_, destinationID);
}

std::int32_t PLXPlixChannel::generateRequestID() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Uses the handler even while disconnected; the connection is checked by the send that follows.
  if (const auto handler = handler_.lock()) return handler->generateRequestID();
  PLXLogger::sharedInstance().logFromFunction(
      __PRETTY_FUNCTION__, "Can't generate a sequence number with no delegate; returning 0");
  return 0;
}

// An id that does not fit is no id at all, so that it can never match a pending request.
std::int32_t PLXPlixChannel::requestIDOfMessage(const platform::Json& message) {
  // Read as a long so that the range is checked before narrowing: with a 64-bit long, 2147483648
  // gives 0 instead of wrapping to a negative id.
  const long id = plx_integerForKey(message, "requestId");
  if (id < std::numeric_limits<std::int32_t>::min() ||
      id > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(id);
}

std::string PLXPlixChannel::description() const {
  return platform::format("<%p:%@> namespace: %@", static_cast<const void*>(this), className(),
                          protocolNamespace_);
}
