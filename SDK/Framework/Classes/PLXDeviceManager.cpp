/*
 * Drives one connection to a device through its socket, from the first attempt over the
 * authentication challenge to the connected state, and decides what follows when the socket ends.
 * create wires the channels, connect starts an attempt, and the socket and channel callbacks
 * advance connectionState_. When a socket ends, isPaused_, isReconnecting_ and disconnectionError_
 * together select a suspension, another attempt or a final report to the delegate. Incoming bytes
 * are parsed and handed to the channel registered for their namespace, while outgoing messages are
 * wrapped with sourceID_ and a destination.
 */
#include "SDK/Framework/Classes/PLXDeviceManager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTimerAdditions.h"
#include "internal/PLXDeviceManagerSupport.h"
#include "internal/PLXSupport.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Uuid.h"
#include "transport.pb.h"

using plx_device_manager::logLine;

// ---- Creation and destruction ----

std::shared_ptr<PLXDeviceManager> PLXDeviceManager::create(std::shared_ptr<PLXDevice> device,
                                                           const std::string& clientPackageName,
                                                           bool ignoreAppStateNotifications) {
  PLATFORM_ASSERT(device != nullptr, "must initialize with a device!");
  // The wiring happens here and not in the constructor, because weak_from_this, which addChannel
  // hands to each channel as its handler, yields nothing until a shared_ptr owns the object.
  auto manager =
      std::make_shared<PLXDeviceManager>(platform::PassKey<PLXDeviceManager>(), std::move(device),
                                         clientPackageName, ignoreAppStateNotifications);
  manager->receiverControlChannel_->setDelegate(manager);
  manager->deviceAuthChannel_->setDelegate(manager);
  manager->heartbeatChannel_->setDelegate(manager);
  // Registration only makes these channels reachable by namespace;
  // plixSocketDidConnectWithPeerSecTrust connects them once a socket is up.
  manager->addChannel(manager->receiverControlChannel_);
  manager->addChannel(manager->deviceAuthChannel_);
  manager->addChannel(manager->connectionControlChannel_);
  manager->addChannel(manager->heartbeatChannel_);
  return manager;
}

PLXDeviceManager::PLXDeviceManager(platform::PassKey<PLXDeviceManager>,
                                   std::shared_ptr<PLXDevice> device,
                                   const std::string& clientPackageName,
                                   bool ignoreAppStateNotifications)
    : device_(std::move(device)),
      sourceID_(platform::Uuid::random().string()),
      receiverControlChannel_(PLXReceiverControlChannel::create(kReceiverDestinationID)),
      deviceAuthChannel_(std::make_shared<PLXDeviceAuthChannel>()),
      connectionControlChannel_(std::make_shared<PLXConnectionControlChannel>(clientPackageName)),
      heartbeatChannel_(PLXHeartbeatChannel::create()),
      ignoreAppStateNotifications_(ignoreAppStateNotifications) {}

// Nobody is told: the owner let go of the manager.
PLXDeviceManager::~PLXDeviceManager() {
  unregisterForAppStateNotifications();
  heartbeatChannel_->stopHeartbeat();
  if (socket_) {
    // The socket is detached before it is closed, so that its closing cannot call back into an
    // object that is being destroyed.
    socket_->setDelegate({});
    socket_->disconnect();
  }
}

// ---- Connecting and disconnecting ----

void PLXDeviceManager::connect() {
  PLATFORM_ASSERT_MAIN_THREAD("Must be on main thread");
  // A running attempt or an open connection is left alone. From kDisconnecting a new attempt may
  // start at once: startConnectionAttempt detaches the closing socket, so the end of the old one
  // is no longer reported.
  if (connectionState_ != kDisconnected && connectionState_ != kDisconnecting) return;
  startConnectionAttempt();
  registerForAppStateNotifications();
}

void PLXDeviceManager::connectWithInactivityTimeout(double inactivityTimeout) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(
      inactivityTimeout >= kMinimumInactivityTimeout,
      platform::format("timeout must be greater than or equal to %f", kMinimumInactivityTimeout));
  // Stored even if connect returns early. The value is read when the heartbeat starts after
  // authentication, so an open connection keeps the timeout it started with.
  inactivityTimeout_ = inactivityTimeout;
  connect();
}

void PLXDeviceManager::disconnect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  disconnectWithError(std::nullopt, true);
}

void PLXDeviceManager::startConnectionAttempt() {
  connectionState_ = kConnecting;
  // Taken before the socket is opened, because scheduleNextAttempt measures the spacing from the
  // start of an attempt, and the failure call below can reach it before this method returns.
  lastConnectAttemptIntervalSince1970_ = plx_support::now();
  nextRequestID_ = 1;
  socketAuthenticated_ = false;
  stopDeviceAuthenticationTimer();
  if (socket_) socket_->setDelegate({});
  socket_ = PLXPlixSocket::create();
  socket_->setDelegate(weak_from_this());
  // A device without an address, or a socket that refuses at once, takes the same path as a failed
  // connection. The delegate can therefore be called before connect returns.
  const auto& host = device_->ipAddress();
  const auto port = static_cast<std::uint16_t>(device_->servicePort());
  if (!host || !socket_->connectToHost(*host, port))
    plixSocketDidFailToConnectWithError(*socket_, PLXError(PLXError::kNetwork));
}

// Closes the socket and leaves the report to the socket's own callback, which picks up
// disconnectionError_. Apart from the reconnect wait handled first, calls while disconnected or
// already disconnecting do nothing, so the error of the first call stands.
void PLXDeviceManager::disconnectWithError(const std::optional<platform::Error>& error,
                                           bool isExplicit) {
  if (connectionState_ == kDisconnected && isReconnecting_) {
    // Waiting for the next reconnect attempt: no socket is left to report the end.
    cancelPendingRequests();
    // cancelPendingRequests has just ended the reconnect and stored its cause, so that cause is
    // reported and not the error argument.
    finishDisconnect(std::exchange(disconnectionError_, std::nullopt));
    return;
  }
  if (connectionState_ != kConnecting && connectionState_ != kConnected) return;
  // Set before cancelPendingRequests, which during a reconnect replaces it with the cause of the
  // original loss.
  disconnectionError_ = error;
  cancelPendingRequests();
  // A suspension keeps listening for the return to the foreground.
  if (!isPaused_) unregisterForAppStateNotifications();
  // From here on plixSocketDidReceiveMessage drops incoming messages, but sendMessage checks only
  // for a socket, so the application can still be told below.
  connectionState_ = kDisconnecting;
  if (isExplicit && connectedAppTransportID_) {
    connectionControlChannel_->disconnectFromDestinationID(*connectedAppTransportID_);
    connectedAppTransportID_.reset();
  }
  isConnectedToApp_ = false;
  // The local copy keeps the socket alive should its callback run inside disconnect and release
  // the member.
  if (const auto socket = socket_) socket->disconnect();
}

// Reports a join or stop that is still waiting as failed; the results of clearJoin and clearStop
// decide whether there is anything to report. A reconnect in progress ends here too, and its cause
// moves to disconnectionError_ for the final report.
void PLXDeviceManager::cancelPendingRequests() {
  const PLXError cancelled(PLXError::kUnexpectedDisconnect);
  if (clearJoin())
    notifyDelegate(
        [&](auto& d) { d.deviceManagerDidFailToConnectToApplicationWithError(*this, cancelled); });
  if (clearStop())
    notifyDelegate(
        [&](auto& d) { d.deviceManagerDidFailToStopApplicationWithError(*this, cancelled); });
  if (isReconnecting_) {
    disconnectionError_ = reconnectCauseError_;
    endReconnect();
  }
}

// Only drops the socket and does not close it; its callers run after the socket has failed or
// ended.
void PLXDeviceManager::releaseSocket() {
  if (!socket_) return;
  socket_->setDelegate({});
  socket_.reset();
}

// ---- From TLS to connected ----

void PLXDeviceManager::plixSocketDidConnectWithPeerSecTrust(PLXPlixSocket& socket,
                                                            const PeerTrust& peerTrust) {
  PLATFORM_ASSERT_MAIN_THREAD("Must be on main thread");
  if (!isCurrentSocket(socket)) return;
  // routeMessage passes messages only to connected channels, so the authentication channel has to
  // be connected before the challenge goes out, or the answer would be ignored.
  receiverControlChannel_->connect();
  deviceAuthChannel_->connect();
  connectionControlChannel_->connect();
  heartbeatChannel_->connect();
  // The challenge takes the peer trust, so without one the attempt ends here as an authentication
  // failure.
  if (peerTrust.empty()) {
    disconnectWithError(PLXError(PLXError::kDeviceAuthentication), false);
    return;
  }
  deviceAuthChannel_->sendChallengeWithPeerSecTrust(peerTrust);
  // A peer that never answers the challenge must not keep the attempt going.
  deviceAuthenticationTimer_ =
      plx_scheduledTimerWithTimeInterval(kDeviceAuthenticationTimeout, weak_from_this(),
                                         &PLXDeviceManager::deviceAuthenticationTimerFired, false);
}

void PLXDeviceManager::deviceAuthenticationTimerFired(platform::Timer&) {
  deviceAuthenticationTimer_.reset();
  if (connectionState_ != kConnecting) return;
  logLine(__PRETTY_FUNCTION__,
          "Device did not answer the authentication challenge, disconnecting.");
  disconnectWithError(PLXError(PLXError::kDeviceAuthentication), false);
}

void PLXDeviceManager::stopDeviceAuthenticationTimer() {
  if (deviceAuthenticationTimer_) deviceAuthenticationTimer_->invalidate();
  deviceAuthenticationTimer_.reset();
}

// Completes an attempt in one of three ways: a fresh connection is announced, a reconnect with a
// remembered application rejoins it, and a reconnect without one is announced as resumed. An
// answer that arrives outside kConnecting, for example after a disconnect, is ignored.
void PLXDeviceManager::deviceAuthChannelDidAuthenticate(PLXDeviceAuthChannel&) {
  PLATFORM_ASSERT_MAIN_THREAD();
  stopDeviceAuthenticationTimer();
  if (connectionState_ != kConnecting) return;
  logLine(__PRETTY_FUNCTION__, "Authentic device, connecting receiver channel");
  // The virtual connection is opened before the state changes and the delegate runs, so that
  // requests made from the callback find it in place.
  connectionControlChannel_->connectToDestinationID(kReceiverDestinationID);
  connectionState_ = kConnected;
  socketAuthenticated_ = true;
  if (!isReconnecting_) {
    notifyDelegate([&](auto& d) { d.deviceManagerDidConnect(*this); });
    requestDeviceStatus();
  } else if (pausedAppID_) {
    // The reconnect is not ended at this point: isReconnecting_ is still set and the timeout still
    // runs when the join is requested. The exchanges empty the stored ids so that they are not
    // used for a second rejoin.
    const auto appID = std::exchange(pausedAppID_, std::nullopt);
    joinApplication(appID, std::exchange(pausedSessionID_, std::nullopt));
  } else {
    // Ended first, so that isReconnecting() is already false when the delegate hears of the
    // resumed connection.
    endReconnect();
    notifyDelegate([&](auto& d) { d.deviceManagerDidResumeConnection(*this, false); });
    requestDeviceStatus();
  }
  // The delegate may have disconnected in its callback, and a heartbeat must not be started for a
  // connection that is closing.
  if (connectionState_ == kConnected)
    heartbeatChannel_->startHeartbeatWithInactivityTimeout(inactivityTimeout_);
}

void PLXDeviceManager::deviceAuthChannelDidFailToAuthenticateWithError(
    PLXDeviceAuthChannel&, const platform::Error& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "Not an authentic device, disconnecting.");
  disconnectWithError(error, false);
}

void PLXDeviceManager::heartbeatChannelDidTimeout(PLXHeartbeatChannel&) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "Receiver not responding to heartbeat, disconnecting.");
  // With kTimeout stored, handleLostConnection sees a lost connection and reconnects as long as
  // reconnectTimeout_ is above 0.
  disconnectWithError(PLXError(PLXError::kTimeout), false);
}

// ---- Receiving and sending ----

void PLXDeviceManager::plixSocketDidReceiveMessage(PLXPlixSocket& socket,
                                                   std::span<const std::uint8_t> message) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrentSocket(socket)) return;
  if (connectionState_ != kConnecting && connectionState_ != kConnected) return;
  routeMessage(message);
}

void PLXDeviceManager::routeMessage(std::span<const std::uint8_t> bytes) {
  plxpb::PLXPBPlixMessage message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    logLine(__PRETTY_FUNCTION__, "Invalid message data: %@",
            std::string(bytes.begin(), bytes.end()));
    return;
  }
  // Any message that parses counts as a sign of life, even one that no channel takes below.
  heartbeatChannel_->resetHeartbeat();
  const auto& protocolNamespace = message.namespace_p();
  // Until the device has proved itself only its answer to the challenge is heard.
  const bool authenticated = connectionState_ == kConnected;
  const auto found = channels_.find(protocolNamespace);
  // The shared_ptr is copied, so the channel stays alive even if handling the message removes it
  // from channels_.
  const auto channel = found == channels_.end() ? nullptr : found->second;
  if (!channel || !channel->isConnected() || (!authenticated && channel != deviceAuthChannel_)) {
    logLine(__PRETTY_FUNCTION__,
            "No connected channel is currently attached for namespace %@; ignoring message.",
            protocolNamespace);
    return;
  }
  // Every payload type other than String is delivered as binary.
  if (message.payloadtype() != plxpb::PLXPBPlixMessage::String) {
    const auto& payload = message.payloadbinary();
    channel->didReceiveBinaryMessage(
        std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
  } else {
    channel->didReceiveTextMessage(message.payloadutf8());
  }
}

std::optional<std::string> PLXDeviceManager::currentDestination() const {
  if (!connectedAppTransportID_)
    logLine(__PRETTY_FUNCTION__, "No current destination ID, dropping message");
  return connectedAppTransportID_;
}

bool PLXDeviceManager::sendTextMessage(const std::string& message,
                                       const std::string& protocolNamespace) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto destination = currentDestination();
  return destination && sendTextMessageToDestinationID(message, protocolNamespace, *destination);
}

// Needs no connected application, so kReceiverDestinationID can be addressed before one runs.
bool PLXDeviceManager::sendTextMessageToDestinationID(const std::string& message,
                                                      const std::string& protocolNamespace,
                                                      const std::string& destinationID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendMessage(protocolNamespace, destinationID, &message, {});
}

bool PLXDeviceManager::sendBinaryMessage(std::span<const std::uint8_t> message,
                                         const std::string& protocolNamespace) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto destination = currentDestination();
  return destination && sendBinaryMessageToDestinationID(message, protocolNamespace, *destination);
}

bool PLXDeviceManager::sendBinaryMessageToDestinationID(std::span<const std::uint8_t> message,
                                                        const std::string& protocolNamespace,
                                                        const std::string& destinationID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendMessage(protocolNamespace, destinationID, nullptr, message);
}

// The text pointer decides the payload type: non-null sends a string, even an empty one, and null
// sends binary. Returns false without a socket, but does not look at connectionState_, because the
// authentication challenge has to go out while the state is still kConnecting.
bool PLXDeviceManager::sendMessage(const std::string& protocolNamespace,
                                   const std::string& destinationID, const std::string* text,
                                   std::span<const std::uint8_t> binary) {
  PLATFORM_ASSERT(!protocolNamespace.empty(), "namespace must be non-nil");
  PLATFORM_ASSERT(!destinationID.empty(), "destination ID must be non-nil");
  plxpb::PLXPBPlixMessage message;
  message.set_protocolversion(plxpb::PLXPBPlixMessage::Plixv210);
  message.set_sourceid(sourceID_);
  message.set_destinationid(destinationID);
  message.set_namespace_p(protocolNamespace);
  if (text) {
    message.set_payloadtype(plxpb::PLXPBPlixMessage::String);
    message.set_payloadutf8(*text);
  } else {
    message.set_payloadtype(plxpb::PLXPBPlixMessage::Binary);
    message.set_payloadbinary(std::string(binary.begin(), binary.end()));
  }
  if (!socket_) return false;
  const auto bytes = message.SerializeAsString();
  return socket_->sendMessage(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::int32_t PLXDeviceManager::generateRequestID() {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto requestID = nextRequestID_;
  // Wraps to 1, never to 0 or below.
  nextRequestID_ = requestID == std::numeric_limits<std::int32_t>::max() ? 1 : requestID + 1;
  return requestID;
}

// ---- Channels ----

bool PLXDeviceManager::addChannel(const std::shared_ptr<PLXPlixChannel>& channel) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(channel != nullptr, "channel must be non-nil");
  const auto& protocolNamespace = channel->protocolNamespace();
  if (channels_.contains(protocolNamespace)) return false;
  // The handler is set before connect, so that a channel which sends while connecting already has
  // a way out.
  channel->setHandler(weak_from_this());
  // A channel added while an application is connected is itself connected only if the application
  // lists its namespace. With the namespaces a and b, a channel for b is connected at once and one
  // for c is just registered. A missing list counts as no match.
  const auto& namespaces = applicationMetadata_ ? applicationMetadata_->namespaces() : std::nullopt;
  if (isConnected() && isConnectedToApp_ && namespaces &&
      std::ranges::find(*namespaces, protocolNamespace) != namespaces->end())
    channel->connect();
  channels_.emplace(protocolNamespace, channel);
  return true;
}

bool PLXDeviceManager::removeChannel(const std::shared_ptr<PLXPlixChannel>& channel) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(channel != nullptr, "channel must be non-nil");
  // The lookup goes by namespace, so it is the registered channel that gets removed, even if the
  // argument is a different object.
  const auto found = channels_.find(channel->protocolNamespace());
  if (found == channels_.end()) return false;
  const auto registered = found->second;
  registered->setHandler({});
  if (registered->isConnected() && isConnected()) registered->disconnect();
  channels_.erase(found);
  return true;
}

bool PLXDeviceManager::isInternalChannel(const PLXPlixChannel& channel) const {
  // Compares addresses, so another channel that uses the same namespace is not taken for an
  // internal one.
  return &channel == receiverControlChannel_.get() || &channel == deviceAuthChannel_.get() ||
         &channel == connectionControlChannel_.get() || &channel == heartbeatChannel_.get();
}

// ---- The socket ends ----

void PLXDeviceManager::plixSocketDidFailToConnectWithError(
    PLXPlixSocket& socket, const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrentSocket(socket)) return;
  // State and socket are settled before handleAttemptFailure, since the delegate it notifies may
  // call connect and create a new socket at once.
  connectionState_ = kDisconnected;
  isConnectedToApp_ = false;
  releaseSocket();
  handleAttemptFailure(error);
}

void PLXDeviceManager::plixSocketDidDisconnectWithError(
    PLXPlixSocket& socket, const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrentSocket(socket)) return;
  // A connection that ends before the device proved itself is a failed attempt, not a lost
  // connection: nobody was told it had connected.
  tearDownConnection();
  // The exchange clears the flag in either case. An attempt ended by a pause goes on to
  // handleLostConnection instead, which reports it as a suspension.
  if (!std::exchange(socketAuthenticated_, false) && !isPaused_) {
    releaseSocket();
    handleAttemptFailure(error);
    return;
  }
  handleLostConnection(error);
}

// The order of the tests matters: a pause outranks a reconnect, so no further attempt is scheduled
// in the background, and a stored disconnectionError_ outranks the socket's error.
void PLXDeviceManager::handleAttemptFailure(const std::optional<platform::Error>& socketError) {
  auto error = socketError;
  if (isPaused_) {
    error = PLXError(PLXError::kAppDidEnterBackground);
  } else if (isReconnecting_) {
    scheduleNextAttempt();
    return;
  }
  // An error stored by disconnectWithError, such as kDeviceAuthentication from the authentication
  // timer, ends in deviceManagerDidDisconnectWithError. A plain socket failure ends below in
  // deviceManagerDidFailToConnectWithError.
  if (disconnectionError_) {
    finishDisconnect(std::exchange(disconnectionError_, std::nullopt));
    return;
  }
  clearJoin();
  notifyDelegate([&](auto& d) { d.deviceManagerDidFailToConnectWithError(*this, error); });
}

void PLXDeviceManager::tearDownConnection() {
  stopDeviceAuthenticationTimer();
  cancelPendingRequests();
  heartbeatChannel_->stopHeartbeat();
  connectionState_ = kDisconnected;
  isConnectedToApp_ = false;
}

void PLXDeviceManager::handleLostConnection(const std::optional<platform::Error>& socketError) {
  // Both ids are copied before the fields are reset, because a reconnect needs them to rejoin the
  // application.
  const auto appID = applicationMetadata_ ? applicationMetadata_->applicationID() : std::nullopt;
  const auto sessionID = applicationSessionID_;
  applicationMetadata_.reset();
  connectedAppTransportID_.reset();
  applicationSessionID_.reset();
  statusRequestID_ = 0;
  // A copy of the map is walked, so a channel that adds or removes channels while disconnecting
  // does not invalidate the loop.
  for (const auto& [protocolNamespace, channel] : std::map(channels_)) channel->disconnect();

  if (isPaused_) {
    notifyDelegate([&](auto& d) {
      d.deviceManagerDidSuspendConnectionWithReason(*this, kSuspendReasonAppBackgrounded);
    });
    return;
  }
  // An error the manager set itself, such as kTimeout, takes precedence over what the socket
  // reports while closing.
  const auto error =
      disconnectionError_ ? std::exchange(disconnectionError_, std::nullopt) : socketError;
  // Reconnecting needs an error: an end without one is final. So is a failed authentication, and
  // so is every end when reconnectTimeout_ is 0 or less.
  if (error && error->code() != PLXError::kDeviceAuthentication && reconnectTimeout_ > 0) {
    notifyDelegate([&](auto& d) {
      d.deviceManagerDidSuspendConnectionWithReason(*this, kSuspendReasonNetworkLost);
    });
    reconnectCauseError_ = error;
    pausedAppID_ = appID;
    pausedSessionID_ = sessionID;
    reconnectWithTimeout(reconnectTimeout_);
    return;
  }
  unregisterForAppStateNotifications();
  notifyDidDisconnect(error);
  releaseSocket();
}

// The end of a connection the manager itself ended; an application that was waiting to be
// rejoined is gone as well.
void PLXDeviceManager::finishDisconnect(const std::optional<platform::Error>& error) {
  // The exchange empties pausedAppID_, so the application's end is reported once, and before the
  // end of the device connection.
  if (std::exchange(pausedAppID_, std::nullopt)) {
    pausedSessionID_.reset();
    notifyDelegate(
        [&](auto& d) { d.deviceManagerDidDisconnectFromApplicationWithError(*this, error); });
  }
  unregisterForAppStateNotifications();
  notifyDidDisconnect(error);
}

// ---- Reconnecting ----

void PLXDeviceManager::reconnectWithTimeout(double timeout) {
  if (isReconnecting_) {
    logLine(__PRETTY_FUNCTION__, "Can't reconnect, already connecting.");
    return;
  }
  isReconnecting_ = true;
  reconnectStartIntervalSince1970_ = plx_support::now();
  // One timer covers the whole series, not each attempt. With a timeout of 10 seconds, a spacing
  // of 3 and attempts that fail at once, an immediate first attempt is followed by others after
  // about 3, 6 and 9 seconds before the timer ends the series.
  reconnectTimeoutTimer_ = plx_scheduledTimerWithTimeInterval(
      timeout, weak_from_this(), &PLXDeviceManager::reconnectTimeoutTimerFired, false);
  // The spacing holds for the first attempt too: a device that drops every connection at once
  // must not be reconnected at full speed.
  if (plx_support::now() - lastConnectAttemptIntervalSince1970_ >= kMinimumAttemptSpacing)
    startConnectionAttempt();
  else
    scheduleNextAttempt();
}

void PLXDeviceManager::endReconnect() {
  reconnectTimeoutTimer_.reset();
  nextConnectionAttemptTimer_.reset();
  isReconnecting_ = false;
}

void PLXDeviceManager::scheduleNextAttempt() {
  // The spacing counts from start to start. An attempt that failed after 1.2 seconds is followed
  // 3.0 - 1.2 = 1.8 seconds later; one that took 7 seconds gives -4, which is raised to 0.
  const double delay = std::max(
      0.0, kMinimumAttemptSpacing - (plx_support::now() - lastConnectAttemptIntervalSince1970_));
  nextConnectionAttemptTimer_ = plx_scheduledTimerWithTimeInterval(
      delay, weak_from_this(), &PLXDeviceManager::nextConnectionAttemptTimerFired, false);
}

void PLXDeviceManager::nextConnectionAttemptTimerFired(platform::Timer&) {
  nextConnectionAttemptTimer_.reset();
  // Tested again, since the reconnect may have ended or connect may have begun an attempt while
  // the timer ran.
  if (isReconnecting_ && (connectionState_ == kDisconnected || connectionState_ == kDisconnecting))
    startConnectionAttempt();
}

void PLXDeviceManager::reconnectTimeoutTimerFired(platform::Timer&) {
  // Copied because the delegate calls further down may lead to a new reconnectCauseError_ while
  // the value is still in use.
  const auto cause = reconnectCauseError_;
  // With isReconnecting_ false, the failure of an attempt that is still connecting leads to a
  // final report and not to another attempt.
  endReconnect();
  if (connectionState_ == kDisconnected) {
    // Between two attempts no socket is left to report the end.
    finishDisconnect(cause);
    return;
  }
  disconnectWithError(cause, false);
}

// ---- Background and foreground ----

void PLXDeviceManager::registerForAppStateNotifications() {
  // A repeated call, as on a second connect, keeps the existing observers. The callbacks hold the
  // manager weakly, so the notification center does not keep it alive.
  if (ignoreAppStateNotifications_ || backgroundObserver_.isActive()) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<PLXDeviceManager> weakSelf = weak_from_this();
  backgroundObserver_ = center.addObserver(platform::kApplicationDidEnterBackgroundNotification,
                                           [weakSelf](const auto&) {
                                             if (const auto self = weakSelf.lock())
                                               self->applicationDidEnterBackground();
                                           });
  foregroundObserver_ = center.addObserver(platform::kApplicationWillEnterForegroundNotification,
                                           [weakSelf](const auto&) {
                                             if (const auto self = weakSelf.lock())
                                               self->applicationWillEnterForeground();
                                           });
}

void PLXDeviceManager::unregisterForAppStateNotifications() {
  backgroundObserver_.reset();
  foregroundObserver_.reset();
}

void PLXDeviceManager::applicationDidEnterBackground() {
  if (connectionState_ == kConnected) {
    // Set before disconnectWithError, because the flag keeps the observers registered and turns
    // the socket's end into a suspension. The ids are noted first too, while the metadata is still
    // there.
    isPaused_ = true;
    pausedAppID_ = applicationMetadata_ ? applicationMetadata_->applicationID() : std::nullopt;
    pausedSessionID_ = applicationSessionID_;
    disconnectWithError(std::nullopt, false);
  } else if (connectionState_ == kConnecting && isReconnecting_) {
    // Ended first, so that cancelPendingRequests does not file the old cause as
    // disconnectionError_. pausedAppID_ still holds the application from the earlier loss.
    endReconnect();
    isPaused_ = true;
    disconnectWithError(std::nullopt, false);
  } else if (connectionState_ == kConnecting) {
    isPaused_ = true;
    disconnectWithError(std::nullopt, false);
    isPaused_ = false;
    clearJoin();
    const PLXError error(PLXError::kAppDidEnterBackground);
    notifyDelegate(
        [&](auto& d) { d.deviceManagerDidFailToConnectToApplicationWithError(*this, error); });
  }
  if (!isPaused_) unregisterForAppStateNotifications();
}

void PLXDeviceManager::applicationWillEnterForeground() {
  if (!isPaused_) return;
  // Cleared before reconnecting, because handleAttemptFailure tests isPaused_ first and would give
  // up after one failed attempt.
  isPaused_ = false;
  // This becomes the reported error if the time runs out. The limit is a fixed one, so a return to
  // the foreground reconnects even when setReconnectTimeout has disabled reconnects after a loss.
  reconnectCauseError_ = PLXError(PLXError::kAppDidEnterBackground);
  reconnectWithTimeout(kForegroundReconnectTimeout);
}

// ---- Notifying the delegate ----

void PLXDeviceManager::notifyDidDisconnect(const std::optional<platform::Error>& error) {
  // Cleared first, so a delegate that reads the manager in the callback finds no application and a
  // volume of 0 and not leftovers.
  clearDeviceState();
  notifyDelegate([&](auto& d) { d.deviceManagerDidDisconnectWithError(*this, error); });
}

void PLXDeviceManager::clearDeviceState() {
  applicationMetadata_.reset();
  applicationStatusText_.reset();
  deviceVolume_ = 0;
  deviceMuted_ = false;
  activeInputStatus_ = PLXReceiverStatus::kStatusUnknown;
}
