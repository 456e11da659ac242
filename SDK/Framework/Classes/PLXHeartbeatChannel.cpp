/*
 * Runs two repeating timers over a message channel: one sends a PING at half the inactivity
 * time-out, the other reports silence at the whole of it. Starting sets both periods, and each
 * received JSON object schedules both timers afresh, so they measure the quiet since the last such
 * message. Stop, disconnect and time-out drop both timers, and then only a new start brings them
 * back.
 */
#include "SDK/Framework/Classes/PLXHeartbeatChannel.h"

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTimerAdditions.h"
#include "platform/core/Assert.h"

std::shared_ptr<PLXHeartbeatChannel> PLXHeartbeatChannel::create() {
  return std::make_shared<PLXHeartbeatChannel>(platform::PassKey<PLXHeartbeatChannel>());
}

PLXHeartbeatChannel::PLXHeartbeatChannel(platform::PassKey<PLXHeartbeatChannel>)
    : PLXPlixChannel(kNamespace) {}

void PLXHeartbeatChannel::startHeartbeatWithInactivityTimeout(double inactivityTimeout) {
  PLATFORM_ASSERT_MAIN_THREAD();
  inactivityTimeout_ = inactivityTimeout;
  heartbeatInterval_ = inactivityTimeout * 0.5;
  // Half is less than the whole only for a positive time-out, so this also refuses bad input: 10
  // gives 5 < 10, but 0 gives 0 < 0 and -10 gives -5 < -10, both false.
  PLATFORM_ASSERT(heartbeatInterval_ < inactivityTimeout_,
                  "maxInactivityInterval must be greater than _heartbeatInterval");
  scheduleTimers();
}

void PLXHeartbeatChannel::resetHeartbeat() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // After a stop or a time-out only a new start may bring the heartbeat back.
  if (isRunning()) scheduleTimers();
}

void PLXHeartbeatChannel::stopHeartbeat() {
  PLATFORM_ASSERT_MAIN_THREAD();
  heartbeatTimer_.reset();
  inactivityTimer_.reset();
}

// Replaces both timers together, so the two periods begin at the same moment. The timers get only
// a weak reference to the channel. For a time-out of 10 the periods are 5 and 10, with tolerances
// of 0.5 and 1.
void PLXHeartbeatChannel::scheduleTimers() {
  heartbeatTimer_ = plx_scheduledTimerWithTimeInterval(
      heartbeatInterval_, weak_from_this(), &PLXHeartbeatChannel::heartbeatTimerFired, true);
  plx_setTolerance(*heartbeatTimer_, heartbeatInterval_ / 10);
  inactivityTimer_ = plx_scheduledTimerWithTimeInterval(
      inactivityTimeout_, weak_from_this(), &PLXHeartbeatChannel::inactivityTimerFired, true);
  plx_setTolerance(*inactivityTimer_, inactivityTimeout_ / 10);
}

void PLXHeartbeatChannel::heartbeatTimerFired(platform::Timer&) {
  PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "Ping out");
  sendPing();
}

void PLXHeartbeatChannel::inactivityTimerFired(platform::Timer&) {
  PLXLogger::sharedInstance().logFromFunction(
      __PRETTY_FUNCTION__, "Max ping messages sent with no reponse - firing failure message!");
  if (const auto delegate = delegate_.lock()) delegate->heartbeatChannelDidTimeout(*this);
  // The timer is a repeating one; stopping here keeps the same silence from being reported again.
  stopHeartbeat();
}

bool PLXHeartbeatChannel::sendPing() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendMessageOfType("PING");
}

bool PLXHeartbeatChannel::sendPong() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendMessageOfType("PONG");
}

bool PLXHeartbeatChannel::sendMessageOfType(const char* type) {
  return sendTextMessage(PLXJSONUtils::writeJSON({{"type", type}}), kTransportDestinationID);
}

void PLXHeartbeatChannel::didDisconnect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLXPlixChannel::didDisconnect();
  PLXLogger::sharedInstance().logFromFunction(
      __PRETTY_FUNCTION__, "disconnected - stopping heartbeat timer if necessary");
  stopHeartbeat();
}

void PLXHeartbeatChannel::didReceiveTextMessage(const std::string& message) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto json = PLXJSONUtils::parseJSON(message);
  if (!json || !json->is_object()) {
    PLXLogger::sharedInstance().logFromFunction(
        __PRETTY_FUNCTION__, "Malformed message received; ignoring: %@", message);
    return;
  }
  // An object with a missing or unknown type is still a sign of life, so the reset comes before
  // the type is examined. Malformed text has already returned and leaves the timers running on.
  resetHeartbeat();
  const auto type = json->find("type");
  if (type == json->end() || !type->is_string()) return;
  if (*type == "PING") {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "Ping in - Pong Out");
    sendPong();
  } else if (*type == "PONG") {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "Pong in");
  }
}
