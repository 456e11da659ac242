/*
 * Sends media commands to a receiver as numbered JSON requests and keeps a local copy of the media
 * status it reports. Each kind of command has its own tracker, which holds the pending request id
 * until a reply, an error, a time-out or a disconnect clears it. Incoming messages are matched to
 * a tracker by id, and the outcome goes to the delegate; load failures have a callback of their
 * own. Commands other than load and status need a media session, so a status must have arrived
 * first. Public entry points assert the main thread.
 */
#include "SDK/Framework/Classes/PLXMediaControlChannel.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "internal/PLXSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/JsonLookup.h"

namespace {

// Serves both as the result of a request that was not sent and as the placeholder id in a request
// still being built.
constexpr std::int32_t kNoRequest = PLXRequestTracker::kInvalidRequestID;

// The first status of a MEDIA_STATUS message, if it has one.
const platform::Json* firstStatusOf(const platform::Json& message) {
  // The result points into message, so it is valid only as long as message lives. Entries after
  // the first are ignored.
  const platform::Json* statuses = platform::jsonValueForKey(message, "status");
  if (!statuses || !statuses->is_array() || statuses->empty()) return nullptr;
  return &statuses->front();
}

}  // namespace

std::shared_ptr<PLXMediaControlChannel> PLXMediaControlChannel::create() {
  auto channel =
      std::make_shared<PLXMediaControlChannel>(platform::PassKey<PLXMediaControlChannel>());
  // The trackers need a reference to the finished, shared channel, which doesn't exist yet inside
  // the constructor, so they are connected here.
  for (const auto& tracker : channel->trackers_) tracker->setDelegate(channel);
  return channel;
}

PLXMediaControlChannel::PLXMediaControlChannel(platform::PassKey<PLXMediaControlChannel>)
    : PLXPlixChannel(kNamespace) {
  for (auto& tracker : trackers_) tracker = PLXRequestTracker::create(0);
}

std::optional<long> PLXMediaControlChannel::mediaSessionID() const {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!mediaStatus_) return std::nullopt;
  return mediaStatus_->mediaSessionID();
}

// For commands that can't be sent without a session: the same answer as mediaSessionID(), but a
// missing status is logged to tell the caller why nothing happened.
std::optional<long> PLXMediaControlChannel::requiredMediaSessionID() const {
  if (!mediaStatus_) {
    PLXLogger::sharedInstance().logFromFunction(
        __PRETTY_FUNCTION__,
        "Calling a method that requires a media status with no media status, ignoring; make sure "
        "that media is loaded, the media channel has received a status, and that this method is "
        "not being called while the device manager is attempting to reconnect");
  }
  return mediaSessionID();
}

// Extrapolates from the last reported position: 100 at rate 1, received 5 seconds ago, gives 105.
// With a duration of 103 the result is held at 103, and a rewind that would pass the start is held
// at 0. Without a status, media information or an update time the result is 0.
double PLXMediaControlChannel::approximateStreamPosition() const {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!mediaStatus_ || !mediaStatus_->mediaInformation() ||
      streamPositionUpdatedTimeIntervalSince1970_ == 0) {
    return 0;
  }
  double position = mediaStatus_->streamPosition();
  const double rate = mediaStatus_->playbackRate();
  // Only playing media moves, so in other states the reported position is returned as it is.
  if (rate == 0 || mediaStatus_->playerState() != PLXMediaStatus::kPlayerPlaying) return position;
  // If the clock has been set back the difference is negative; it then counts as no time passed.
  const double elapsed =
      std::max(0.0, plx_support::now() - streamPositionUpdatedTimeIntervalSince1970_);
  if (elapsed == 0) return position;
  position += rate * elapsed;
  const double duration = mediaStatus_->mediaInformation()->streamDuration();
  // A duration of 0 or less sets no upper limit.
  if (duration > 0 && position > duration) return duration;
  return std::max(position, 0.0);
}

std::int32_t PLXMediaControlChannel::nextRequestID() {
  // Ids go back to 1 after 2147483647, since adding 1 to that would overflow a signed integer,
  // which is undefined in C++.
  requestID_ = requestID_ == std::numeric_limits<std::int32_t>::max() ? 1 : requestID_ + 1;
  return requestID_;
}

// One load may be pending at a time: a second is refused with a duplicate error while the first
// stays tracked. Failures to start reach the caller twice, as kNoRequest and through the
// delegate's load failure callback, whereas the other commands only return kNoRequest.
std::int32_t PLXMediaControlChannel::loadMedia(
    const PLXMediaInformation& mediaInfo, bool autoplay, double playPosition,
    const std::optional<std::vector<long>>& activeTrackIDs,
    const std::optional<platform::Json>& customData) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (tracker(kLoad).isTracking()) {
    reportLoadFailure(PLXError(PLXError::kDuplicateRequest));
    return kNoRequest;
  }
  platform::Json request = {{"requestId", kNoRequest},
                            {"type", "LOAD"},
                            {"media", mediaInfo.JSONObject()},
                            {"autoplay", autoplay},
                            {"currentTime", playPosition}};
  if (activeTrackIDs) request["activeTrackIds"] = *activeTrackIDs;
  if (customData) request["customData"] = *customData;
  const std::int32_t requestID = sendRequest(kLoad, request);
  // sendRequest has already cleared the tracker, so a delegate that calls loadMedia again from
  // this callback isn't refused as a duplicate.
  if (requestID == kNoRequest) reportLoadFailure(PLXError(PLXError::kNetwork));
  return requestID;
}

std::int32_t PLXMediaControlChannel::setActiveTrackIDs(
    const std::optional<std::vector<long>>& activeTrackIDs) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // No value is sent as an empty list, so the key is in the message either way.
  const platform::Json ids = activeTrackIDs.value_or(std::vector<long>{});
  return sendSessionRequest(kActiveTracks, "EDIT_TRACKS_INFO", {{"activeTrackIds", ids}},
                            std::nullopt);
}

std::int32_t PLXMediaControlChannel::setTextTrackStyle(
    const std::optional<PLXMediaTextTrackStyle>& textTrackStyle) {
  PLATFORM_ASSERT_MAIN_THREAD();
  platform::Json keys = platform::Json::object();
  // Unlike the track ids, an absent style leaves its key out. The message type is the same as for
  // track ids, but the separate tracker lets one request of each be pending together.
  if (textTrackStyle) keys["textTrackStyle"] = textTrackStyle->JSONObject();
  return sendSessionRequest(kTrackStyle, "EDIT_TRACKS_INFO", std::move(keys), std::nullopt);
}

std::int32_t PLXMediaControlChannel::pause(const std::optional<platform::Json>& customData) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendSessionRequest(kPause, "PAUSE", platform::Json::object(), customData);
}

std::int32_t PLXMediaControlChannel::stop(const std::optional<platform::Json>& customData) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendSessionRequest(kStop, "STOP", platform::Json::object(), customData);
}

std::int32_t PLXMediaControlChannel::play(const std::optional<platform::Json>& customData) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendSessionRequest(kPlay, "PLAY", platform::Json::object(), customData);
}

std::int32_t PLXMediaControlChannel::seekToTimeInterval(
    double position, long resumeState, const std::optional<platform::Json>& customData) {
  PLATFORM_ASSERT_MAIN_THREAD();
  platform::Json keys = {{"currentTime", position}};
  if (resumeState == kResumeStatePlay) {
    keys["resumeState"] = "PLAYBACK_START";
  } else if (resumeState == kResumeStatePause) {
    // An unknown state is only logged; the seek still goes out, without "resumeState", just as for
    // the unchanged state.
    keys["resumeState"] = "PLAYBACK_PAUSE";
  } else if (resumeState != kResumeStateUnchanged) {
    PLXLogger::sharedInstance().logFromFunction(
        __PRETTY_FUNCTION__, "Unknown resume state %ld, treating as unchanged.", resumeState);
  }
  return sendSessionRequest(kSeek, "SEEK", std::move(keys), customData);
}

std::int32_t PLXMediaControlChannel::setStreamVolume(
    float volume, const std::optional<platform::Json>& customData) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Out-of-range volumes are brought to the nearest limit and not refused: 1.5 is sent as 1 and
  // -0.2 as 0.
  const double level = std::clamp(volume, 0.0f, 1.0f);
  return sendSessionRequest(kVolume, "SET_VOLUME", {{"volume", {{"level", level}}}}, customData);
}

std::int32_t PLXMediaControlChannel::setStreamMuted(
    bool muted, const std::optional<platform::Json>& customData) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Shares its message type with setStreamVolume but has its own tracker, so changing the volume
  // and muting don't compete for one pending slot.
  return sendSessionRequest(kMute, "SET_VOLUME", {{"volume", {{"muted", muted}}}}, customData);
}

std::int32_t PLXMediaControlChannel::requestStatus() {
  PLATFORM_ASSERT_MAIN_THREAD();
  platform::Json request = {{"requestId", kNoRequest}, {"type", "GET_STATUS"}};
  // The session id is optional here, as this is also the request made on connecting, before there
  // is a status. That is why it asks mediaSessionID(), which doesn't log.
  if (const auto sessionID = mediaSessionID()) request["mediaSessionId"] = *sessionID;
  return sendRequest(kStatus, request);
}

// Builds the common part of a session command, then adds the command's own keys and last the
// custom data. An entry in keys with the name of a common field would overwrite it. Without a
// session nothing is sent, no id is used and no tracker is touched.
std::int32_t PLXMediaControlChannel::sendSessionRequest(
    TrackerKind kind, const char* type, platform::Json keys,
    const std::optional<platform::Json>& customData) {
  const auto sessionID = requiredMediaSessionID();
  if (!sessionID) return kNoRequest;
  platform::Json request = {
      {"requestId", kNoRequest}, {"type", type}, {"mediaSessionId", *sessionID}};
  for (auto& [key, value] : keys.items()) request[key] = std::move(value);
  if (customData) request["customData"] = *customData;
  return sendRequest(kind, request);
}

// request holds a placeholder "requestId" first, so that the id keeps its place in the text.
std::int32_t PLXMediaControlChannel::sendRequest(TrackerKind kind, const platform::Json& request) {
  const std::int32_t requestID = nextRequestID();
  // Tracking starts before the text is sent, so the id is already known when a reply comes in. If
  // the send fails the tracker is cleared again, or it would wait for a reply to a message that
  // never left.
  tracker(kind).track(requestID);
  platform::Json message = request;
  message["requestId"] = requestID;
  if (!sendTextMessage(PLXJSONUtils::writeJSON(message))) {
    tracker(kind).clear();
    return kNoRequest;
  }
  return requestID;
}

void PLXMediaControlChannel::reportLoadFailure(const PLXError& error) {
  if (const auto delegate = delegate_.lock())
    delegate->mediaControlChannelDidFailToLoadMediaWithError(*this, error);
}

PLXError PLXMediaControlChannel::createErrorWithCode(long code, const platform::Json& json) {
  const platform::Json* customData = platform::jsonValueForKey(json, "customData");
  if (!customData) return PLXError(code);
  // The receiver's custom data travels with the error under kCustomDataKey; without any, the error
  // carries just its code.
  return PLXError(code, {{kCustomDataKey, *customData}});
}

void PLXMediaControlChannel::didConnect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLXPlixChannel::didConnect();
  // Remembering this id lets handleMediaStatus keep the completion of the channel's own request
  // from the delegate, which never asked for it.
  internalStatusRequestID_ = requestStatus();
}

void PLXMediaControlChannel::didDisconnect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // The delegate may drop the last outside reference to the channel during the callback; this one
  // keeps it alive until the method ends.
  const auto keepAlive = shared_from_this();
  streamPositionUpdatedTimeIntervalSince1970_ = 0;
  mediaStatus_.reset();
  // Must be read before the trackers are cleared, since clearing loses the fact. The failure is
  // reported after the clearing, so the delegate sees a channel with no status and nothing
  // pending. Of the pending requests only a load is reported here.
  const bool loading = tracker(kLoad).isTracking();
  for (const auto& tracker : trackers_) tracker->clear();
  if (loading) reportLoadFailure(PLXError(PLXError::kUnexpectedDisconnect));
  PLXPlixChannel::didDisconnect();
}

void PLXMediaControlChannel::requestTrackerDidTimeOut(PLXRequestTracker& tracker,
                                                      std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const PLXError error(PLXError::kTimeout);
  // The tracker's identity tells a load from the rest, because load failures go to a callback that
  // takes no request id.
  if (&tracker == trackers_[kLoad].get()) {
    reportLoadFailure(error);
  } else if (const auto delegate = delegate_.lock()) {
    delegate->mediaControlChannelRequestDidFailWithID(*this, requestID, error);
  }
}

void PLXMediaControlChannel::requestTrackerDidReplace(PLXRequestTracker& /*tracker*/,
                                                      std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (const auto delegate = delegate_.lock())
    delegate->mediaControlChannelDidReplaceRequestWithID(*this, requestID);
}

void PLXMediaControlChannel::didReceiveTextMessage(const std::string& text) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Handlers below call the delegate, which may release the channel; this reference keeps it alive
  // until they return.
  const auto keepAlive = shared_from_this();
  PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "message received: %@", text);
  const auto message = PLXJSONUtils::parseJSON(text);
  if (!message || !message->is_object()) {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__,
                                                "Malformed message received; ignoring: %@", text);
    return;
  }
  // A missing type becomes an empty text, which matches no branch, so such a message is ignored
  // like one of an unknown type.
  const std::string type = plx_stringForKey(*message, "type").value_or("");
  const std::int32_t requestID = requestIDOfMessage(*message);
  if (type == "MEDIA_STATUS") {
    handleMediaStatus(*message, requestID);
  } else if (type == "INVALID_PLAYER_STATE") {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__,
                                                "Received unexpected error: Invalid Player State.");
    handleRequestError(*message, requestID, PLXError::kInvalidMediaPlayerState);
  } else if (type == "INVALID_REQUEST") {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__,
                                                "Received unexpected error: Invalid Request.");
    handleRequestError(*message, requestID, PLXError::kInvalidRequest);
  } else if (type == "LOAD_FAILED") {
    handleLoadError(*message, requestID, PLXError::kMediaLoadFailed);
  } else if (type == "LOAD_CANCELLED") {
    handleLoadError(*message, requestID, PLXError::kCancelled);
  }
}

// Finds which kind of request an id belongs to and ends its tracking in the same step. None means
// that no pending request has this id, as with a status the receiver sent unasked or a reply that
// came after the time-out.
std::optional<PLXMediaControlChannel::TrackerKind> PLXMediaControlChannel::clearTrackerOf(
    std::int32_t requestID) {
  for (int kind = 0; kind < kTrackerCount; ++kind) {
    if (trackers_[kind]->clearIfTracking(requestID)) return static_cast<TrackerKind>(kind);
  }
  return std::nullopt;
}

void PLXMediaControlChannel::handleRequestError(const platform::Json& message,
                                                std::int32_t requestID, long code) {
  const auto kind = clearTrackerOf(requestID);
  // An error for a request no longer pending is dropped, so a late reply can't report a second
  // failure after a time-out.
  if (!kind) return;
  const PLXError error = createErrorWithCode(code, message);
  if (*kind == kLoad) {
    reportLoadFailure(error);
  } else if (const auto delegate = delegate_.lock()) {
    delegate->mediaControlChannelRequestDidFailWithID(*this, requestID, error);
  }
}

void PLXMediaControlChannel::handleLoadError(const platform::Json& message, std::int32_t requestID,
                                             long code) {
  // Only the load tracker is asked: a load error whose id isn't that of the pending load is
  // ignored.
  if (tracker(kLoad).clearIfTracking(requestID))
    reportLoadFailure(createErrorWithCode(code, message));
}

// Handles a status that answers a load, answers another request or comes unasked. A load reply
// replaces the whole local status and announces completion, status and metadata, in that order.
// Otherwise the status is merged, the completion of a matching request is reported first, and
// changes are announced only where there are some.
void PLXMediaControlChannel::handleMediaStatus(const platform::Json& message,
                                               std::int32_t requestID) {
  const platform::Json* status = firstStatusOf(message);
  // Must come before updateStatus, which ignores fields of requests still pending. If volume
  // request 7 is pending, a status with id 7 ends its tracking first, so its volume is accepted; a
  // status with another id leaves it pending and its volume is ignored.
  const auto kind = clearTrackerOf(requestID);
  if (kind == kLoad) {
    mediaStatus_ = status ? std::optional<PLXMediaStatus>(PLXMediaStatus(*status)) : std::nullopt;
    if (const auto delegate = delegate_.lock()) {
      delegate->mediaControlChannelDidCompleteLoadWithSessionID(*this,
                                                                mediaSessionID().value_or(0));
      delegate->mediaControlChannelDidUpdateStatus(*this);
      delegate->mediaControlChannelDidUpdateMetadata(*this);
    }
    return;
  }
  bool statusChanged = false;
  bool metadataChanged = false;
  updateStatus(status, statusChanged, metadataChanged);
  const auto delegate = delegate_.lock();
  if (kind) {
    // The request made on connecting is used up silently; forgetting its id makes sure that a
    // later request with the same number, after the ids wrap, is reported.
    if (requestID == internalStatusRequestID_) {
      internalStatusRequestID_ = kNoRequest;
    } else if (delegate) {
      delegate->mediaControlChannelRequestDidCompleteWithID(*this, requestID);
    }
  }
  if (!delegate) return;
  if (statusChanged) delegate->mediaControlChannelDidUpdateStatus(*this);
  if (metadataChanged) delegate->mediaControlChannelDidUpdateMetadata(*this);
}

// While a volume or seek request of ours is pending, a status may still show the old value.
void PLXMediaControlChannel::updateStatus(const platform::Json* status, bool& statusChanged,
                                          bool& metadataChanged) {
  if (mediaStatus_) {
    int ignoreFields = 0;
    if (tracker(kVolume).isTracking() || tracker(kMute).isTracking())
      ignoreFields |= PLXMediaStatus::kIgnoreVolume;
    if (tracker(kSeek).isTracking()) ignoreFields |= PLXMediaStatus::kIgnoreStreamPosition;
    // Starts with everything marked as changed, which stands when the status has gone away; if
    // there is a status, its own report of the differences replaces this.
    int changes = PLXMediaStatus::kUpdatedSessionID | PLXMediaStatus::kUpdatedStatus |
                  PLXMediaStatus::kUpdatedMetadata;
    if (status) {
      changes = mediaStatus_->updateFromJSONObject(*status, ignoreFields);
    } else {
      mediaStatus_.reset();
    }
    statusChanged =
        (changes & (PLXMediaStatus::kUpdatedSessionID | PLXMediaStatus::kUpdatedStatus)) != 0;
    metadataChanged = (changes & PLXMediaStatus::kUpdatedMetadata) != 0;
  } else if (status) {
    mediaStatus_ = PLXMediaStatus(*status);
    const auto& information = mediaStatus_->mediaInformation();
    statusChanged = true;
    // With no earlier status to compare with, metadata counts as changed only if the new status
    // brings some. If there was no status and none arrives, both flags stay false.
    metadataChanged = information && information->metadata();
  }
  if (statusChanged) streamPositionUpdatedTimeIntervalSince1970_ = plx_support::now();
}
