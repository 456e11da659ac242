/*
 * Sends launch, stop, status, availability and volume requests to a receiver as JSON, and matches
 * replies to them by request id. Each kind of request has its own tracker; sendRequest registers
 * the id there, and the reply handlers, a time-out or a disconnect settle it. Incoming text is
 * parsed in didReceiveTextMessage, dispatched on its type, and turned into delegate calls. The
 * last accepted volume and mute state are kept as well, since they go out with volume requests and
 * are refreshed from status messages.
 */
#include "SDK/Framework/Classes/PLXReceiverControlChannel.h"

#include <algorithm>
#include <utility>

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Assert.h"

namespace {

// The message types that didReceiveTextMessage handles; others are logged and then dropped.
constexpr std::string_view kReceiverStatus = "RECEIVER_STATUS";
constexpr std::string_view kAppAvailability = "GET_APP_AVAILABILITY";
constexpr std::string_view kLaunchError = "LAUNCH_ERROR";
constexpr std::string_view kInvalidRequest = "INVALID_REQUEST";

// Maps the reason text by exact match. A missing reason compares unequal to each entry and so ends
// as kUnknown, like an unfamiliar one.
long launchErrorCode(const std::optional<std::string>& reason) {
  static const std::pair<std::string_view, long> kCodes[] = {
      {"BAD_PARAMETER", PLXError::kInvalidRequest}, {"CANCELLED", PLXError::kCancelled},
      {"NOT_ALLOWED", PLXError::kNotAllowed},       {"NOT_FOUND", PLXError::kApplicationNotFound},
      {"PLIX_INIT_TIMEOUT", PLXError::kTimeout},
  };
  for (const auto& [text, code] : kCodes) {
    if (reason == text) return code;
  }
  return PLXError::kUnknown;
}

long invalidRequestCode(const std::optional<std::string>& reason) {
  if (reason == "INVALID_COMMAND" || reason == "DUPLICATE_REQUEST_ID")
    return PLXError::kInvalidRequest;
  // Kept apart from the other reasons so that the delegate can tell a bad session id from a
  // malformed request.
  if (reason == "INVALID_SESSION_ID") return PLXError::kInvalidApplicationSessionID;
  return PLXError::kUnknown;
}

}  // namespace

std::shared_ptr<PLXReceiverControlChannel> PLXReceiverControlChannel::create(
    std::string receiverDestinationID) {
  auto channel = std::make_shared<PLXReceiverControlChannel>(
      platform::PassKey<PLXReceiverControlChannel>(), std::move(receiverDestinationID));
  // Done here and not in the constructor, because the trackers need a pointer to a channel that is
  // already owned by a shared_ptr.
  for (const auto& tracker : channel->trackers_) tracker->setDelegate(channel);
  return channel;
}

PLXReceiverControlChannel::PLXReceiverControlChannel(platform::PassKey<PLXReceiverControlChannel>,
                                                     std::string receiverDestinationID)
    : PLXPlixChannel(kNamespace), receiverDestinationID_(std::move(receiverDestinationID)) {
  // Launching gets its own time-out; the remaining kinds share kRequestTimeout.
  for (int kind = 0; kind < kTrackerCount; ++kind)
    trackers_[kind] = PLXRequestTracker::create(kind == kLaunch ? kLaunchTimeout : kRequestTimeout);
}

// Failures show up twice: as an invalid id in the return value and as a launch failure at the
// delegate, which is called before this method returns.
std::int32_t PLXReceiverControlChannel::launchApplication(
    const std::string& applicationID, const std::optional<std::string>& senderLanguageCode) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (isLaunchingApplication()) {
    PLXLogger::sharedInstance().logFromFunction(
        __PRETTY_FUNCTION__,
        "Cannot launch an application while an application is already launching.");
    // The launch already under way stays tracked and can still succeed; just the new one is
    // refused.
    reportLaunchFailure(PLXError::kDuplicateRequest);
    return PLXRequestTracker::kInvalidRequestID;
  }
  platform::Json message = {{"type", "LAUNCH"}, {"appId", applicationID}};
  if (senderLanguageCode) message["language"] = *senderLanguageCode;
  const std::int32_t requestID = sendRequest(kLaunch, std::move(message));
  if (requestID == PLXRequestTracker::kInvalidRequestID) reportLaunchFailure(PLXError::kNetwork);
  return requestID;
}

std::int32_t PLXReceiverControlChannel::stopApplication() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendRequest(kStop, {{"type", "STOP"}});
}

std::int32_t PLXReceiverControlChannel::stopApplicationWithSessionID(const std::string& sessionID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Shares the kStop tracker with the stop that names no session.
  return sendRequest(kStop, {{"type", "STOP"}, {"sessionId", sessionID}});
}

std::int32_t PLXReceiverControlChannel::requestDeviceStatus() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendRequest(kStatus, {{"type", "GET_STATUS"}});
}

std::int32_t PLXReceiverControlChannel::requestAvailabilityForAppIDs(
    const std::vector<std::string>& applicationIDs) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendRequest(kAvailability, {{"type", "GET_APP_AVAILABILITY"}, {"appId", applicationIDs}});
}

std::int32_t PLXReceiverControlChannel::setVolume(float volume) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Out-of-range input is clamped, not refused: 1.4 is sent as 1 and -0.2 as 0.
  const double level = std::clamp(volume, 0.0f, 1.0f);
  return sendRequest(kVolume, volumeRequest({{"level", level}}));
}

std::int32_t PLXReceiverControlChannel::setMuted(bool muted) {
  // Mute has a tracker separate from volume, so both changes can be pending at once; acceptVolume
  // therefore checks the two.
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendRequest(kMute, volumeRequest({{"muted", muted}}));
}

platform::Json PLXReceiverControlChannel::volumeRequest(platform::Json volume) const {
  // These are the values from the last accepted status, not the ones being requested, so a new
  // level is sent next to the old one.
  const double lastLevel = lastKnownVolumeLevel_;
  return {{"type", "SET_VOLUME"},
          {"volume", std::move(volume)},
          {"expectedVolume", {{"level", lastLevel}, {"muted", lastKnownMute_}}}};
}

// message holds "type" first; "requestId" goes right after it.
std::int32_t PLXReceiverControlChannel::sendRequest(TrackerKind kind, platform::Json message) {
  const std::int32_t requestID = generateRequestID();
  // Without an id nothing has been tracked yet, so there is nothing to undo.
  if (requestID == PLXRequestTracker::kInvalidRequestID) return requestID;
  // Tracked before sending, so that the id is already known should a reply be handled during the
  // send.
  tracker(kind).track(requestID);
  platform::Json request = platform::Json::object();
  for (auto it = message.begin(); it != message.end(); ++it) {
    request[it.key()] = std::move(it.value());
    if (it.key() == "type") request["requestId"] = requestID;
  }
  if (!sendTextMessage(PLXJSONUtils::writeJSON(request), receiverDestinationID_)) {
    // The caller gets no id, so the tracker must not go on waiting for an answer to one.
    tracker(kind).clear();
    return PLXRequestTracker::kInvalidRequestID;
  }
  return requestID;
}

void PLXReceiverControlChannel::reportLaunchFailure(long code) {
  if (const auto delegate = delegate_.lock())
    delegate->receiverControlChannelDidFailToLaunchPlixApplicationWithError(*this, PLXError(code));
}

void PLXReceiverControlChannel::cancelRequest(std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Asks each tracker, since the caller passes an id without its kind.
  for (const auto& tracker : trackers_) tracker->clearIfTracking(requestID);
}

void PLXReceiverControlChannel::didDisconnect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto keepAlive = shared_from_this();
  // Has to precede the clearing below, which ends the pending launch that this asks about. Other
  // pending requests are dropped without a failure call of their own.
  if (isLaunchingApplication()) reportLaunchFailure(PLXError::kUnexpectedDisconnect);
  for (const auto& tracker : trackers_) tracker->clear();
}

void PLXReceiverControlChannel::requestTrackerDidTimeOut(PLXRequestTracker& tracker,
                                                         std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto keepAlive = shared_from_this();
  // A launch has its own failure callback and returns here, so the delegate does not also get the
  // general one.
  if (isTracker(tracker, kLaunch)) {
    reportLaunchFailure(PLXError::kTimeout);
    return;
  }
  if (const auto delegate = delegate_.lock()) {
    delegate->receiverControlChannelRequestDidFailWithID(*this, requestID,
                                                         PLXError(PLXError::kTimeout));
  }
  // The device may have changed the volume anyway; learn what it is now.
  if (isTracker(tracker, kVolume) || isTracker(tracker, kMute)) requestDeviceStatus();
}

void PLXReceiverControlChannel::requestTrackerDidReplace(PLXRequestTracker& /*tracker*/,
                                                         std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (const auto delegate = delegate_.lock())
    delegate->receiverControlChannelDidReplaceRequestWithID(*this, requestID);
}

void PLXReceiverControlChannel::didReceiveTextMessage(const std::string& text) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Keeps the channel alive for the handlers below, which go on using its members after calling a
  // delegate that may release it.
  const auto keepAlive = shared_from_this();
  const auto message = PLXJSONUtils::parseJSON(text);
  if (!message || !message->is_object()) {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "Invalid message received: %@",
                                                text);
    return;
  }
  PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "received: %@", text);
  // "type" wins when both keys hold strings. With neither, the text is empty, matches no branch
  // and the message is ignored.
  const std::string type = plx_stringForKey(*message, "type")
                               .value_or(plx_stringForKey(*message, "responseType").value_or(""));
  // A message without a usable id gets 0. A status message is still processed then, so the device
  // can report changes that nobody asked for.
  const std::int32_t requestID = requestIDOfMessage(*message);
  if (type == kReceiverStatus) {
    handleReceiverStatus(*message, requestID);
  } else if (type == kAppAvailability) {
    handleAppAvailability(*message, requestID);
  } else if (type == kLaunchError) {
    handleLaunchError(*message, requestID);
  } else if (type == kInvalidRequest) {
    handleInvalidRequest(*message, requestID);
  }
}

// Settles the trackers first, then the launch, then the volume. The order matters: the reply to
// our own volume change must end that request before acceptVolume looks for pending ones.
void PLXReceiverControlChannel::handleReceiverStatus(const platform::Json& message,
                                                     std::int32_t requestID) {
  const platform::Json statusJSON =
      plx_dictionaryForKey(message, "status").value_or(platform::Json::object());
  PLXReceiverStatus receiverStatus(statusJSON);
  const PLXApplicationStatus applicationStatus(statusJSON);

  bool answersLaunch = false;
  for (int kind = 0; kind < kTrackerCount; ++kind) {
    // clearIfTracking stands left of the && so that it runs for each kind; the other way round,
    // just the launch tracker would be cleared.
    if (trackers_[kind]->clearIfTracking(requestID) && kind == kLaunch) answersLaunch = true;
  }
  const auto& metadata = applicationStatus.metadata();
  // The launch callback needs metadata with namespaces. The general status callback below follows
  // in either case.
  if (answersLaunch && metadata && metadata->namespaces()) {
    if (const auto delegate = delegate_.lock())
      delegate->receiverControlChannelDidLaunchPlixApplication(*this, applicationStatus);
  }
  acceptVolume(receiverStatus);
  // Locked again because the launch callback may have replaced or released the delegate.
  if (const auto delegate = delegate_.lock()) {
    delegate->receiverControlChannelDidReceiveReceiverStatus(*this, receiverStatus,
                                                             applicationStatus, requestID);
  }
}

// While a volume change of ours is pending, a status may still show the old volume; it is not
// taken as the device's volume then.
void PLXReceiverControlChannel::acceptVolume(PLXReceiverStatus& status) {
  const bool volumeChangePending = tracker(kVolume).isTracking() || tracker(kMute).isTracking();
  // With volume request 7 pending, a status with id 0 is not accepted, but one with id 7 is, as
  // its tracker has just been cleared. awaitingFirstStatus_ lets one status through regardless of
  // pending changes.
  if (status.hasVolume() && (awaitingFirstStatus_ || !volumeChangePending)) {
    lastKnownVolumeLevel_ = status.volume();
    lastKnownMute_ = status.muted();
  } else {
    // Changes the caller's object, so the delegate receives this status marked as having no volume
    // instead of a stale one.
    status.setHasVolume(false);
  }
  awaitingFirstStatus_ = false;
}

void PLXReceiverControlChannel::handleAppAvailability(const platform::Json& message,
                                                      std::int32_t requestID) {
  // Comes before the checks below, so a reply without a usable "availability" still ends the
  // request.
  tracker(kAvailability).clearIfTracking(requestID);
  const auto availabilityJSON = plx_dictionaryForKey(message, "availability");
  const auto delegate = delegate_.lock();
  if (!availabilityJSON || !delegate) return;
  std::map<std::string, bool> availability;
  for (const auto& [applicationID, value] : availabilityJSON->items()) {
    // Values that are not strings are turned into JSON text for the log: true is logged as "true"
    // and stored as unavailable.
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    if (text != "APP_AVAILABLE" && text != "APP_UNAVAILABLE") {
      PLXLogger::sharedInstance().logFromFunction(
          __PRETTY_FUNCTION__, "Unknown availability string '%@', treating as unavailable", text);
    }
    availability[applicationID] = value.is_string() && text == "APP_AVAILABLE";
  }
  delegate->receiverControlChannelDidReceiveAppAvailability(*this, availability);
}

void PLXReceiverControlChannel::handleLaunchError(const platform::Json& message,
                                                  std::int32_t requestID) {
  // An error whose id is not that of the tracked launch is dropped, so a stray reply cannot fail a
  // newer launch.
  if (!launchTracker().clearIfTracking(requestID)) return;
  reportLaunchFailure(launchErrorCode(plx_stringForKey(message, "reason")));
}

void PLXReceiverControlChannel::handleInvalidRequest(const platform::Json& message,
                                                     std::int32_t requestID) {
  const PLXError error(invalidRequestCode(plx_stringForKey(message, "reason")));
  // Each match is reported through the general failure callback, whatever the kind. The loop goes
  // on over trackers_ after calling the delegate, relying on the reference held by
  // didReceiveTextMessage.
  for (const auto& tracker : trackers_) {
    if (!tracker->clearIfTracking(requestID)) continue;
    if (const auto delegate = delegate_.lock())
      delegate->receiverControlChannelRequestDidFailWithID(*this, requestID, error);
  }
}
