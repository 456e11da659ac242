/*
 * Merges a receiver's JSON status into the stored player state and reports, as bits, which kinds
 * of change it brought. Playback rate, position, volume level and commands are looked up with a
 * marker for a missing key, so a partial message keeps their earlier values. The store helpers
 * compare before they write and return kUpdatedStatus or 0, and the update ORs these results
 * together. Player state is settled before the idle reason, because the reason only holds while
 * the player is idle.
 */
#include "SDK/Framework/Classes/PLXMediaStatus.h"

#include <cmath>
#include <limits>

#include "SDK/Framework/Classes/PLXEnumNames.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Format.h"
#include "platform/core/JsonLookup.h"

namespace {

using plx_enum_names::Entry;
using S = PLXMediaStatus;

constexpr Entry kPlayerStates[] = {{S::kPlayerIdle, "IDLE"},
                                   {S::kPlayerPlaying, "PLAYING"},
                                   {S::kPlayerPaused, "PAUSED"},
                                   {S::kPlayerBuffering, "BUFFERING"}};
constexpr Entry kIdleReasons[] = {{S::kIdleFinished, "FINISHED"},
                                  {S::kIdleCancelled, "CANCELLED"},
                                  {S::kIdleInterrupted, "INTERRUPTED"},
                                  {S::kIdleError, "ERROR"}};

// JSON has no way to write NaN as a number, so it can't be confused with a received value.
constexpr double kMissingNumber = std::numeric_limits<double>::quiet_NaN();
// Integers have no NaN, so the smallest 32-bit value marks absence; a message that carries exactly
// this number counts as having no commands.
constexpr long kMissingCommands = std::numeric_limits<std::int32_t>::min();

// Stores value when it differs; the kUpdatedStatus bit when it did.
template <class T, class U>
int store(T& field, U value) {
  // The cast comes before the comparison: a received 0.8 is a double and never equals the float
  // 0.8f, so an uncast comparison would report a change on every repeat.
  if (field == static_cast<T>(value)) return 0;
  field = static_cast<T>(value);
  return S::kUpdatedStatus;
}

int storeNumber(float& field, double value) {
  // NaN is unequal even to itself, so without this test a missing number would be stored and
  // reported as a change.
  return std::isnan(value) ? 0 : store(field, value);
}

std::vector<long> trackIDsFrom(const platform::Json& array) {
  std::vector<long> ids;
  // Elements that yield no integer are dropped, so the list can be shorter than the array.
  for (const auto& element : array)
    if (const auto id = platform::jsonInteger(&element)) ids.push_back(*id);
  return ids;
}

}  // namespace

PLXMediaStatus::PLXMediaStatus(long mediaSessionID,
                               std::optional<PLXMediaInformation> mediaInformation)
    : mediaSessionID_(mediaSessionID), mediaInformation_(std::move(mediaInformation)) {}

// Delegating first gives every field its default, which the update then compares against; the
// change bits are dropped.
PLXMediaStatus::PLXMediaStatus(const platform::Json& json) : PLXMediaStatus() {
  updateFromJSONObject(json);
}

int PLXMediaStatus::updateFromJSONObject(const platform::Json& json, int ignoreFields) {
  if (!json.is_object()) {
    // The receiver's input must not stop the program.
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "Invalid JSON object: %@",
                                                json);
    return 0;
  }
  int result = 0;
  const long sessionID = plx_integerForKey(json, "mediaSessionId");
  if (sessionID != mediaSessionID_) {
    mediaSessionID_ = sessionID;
    result = kUpdatedSessionID;
  }
  result |= updatePlayerState(json);
  result |= storeNumber(playbackRate_, plx_doubleForKey(json, "playbackRate", kMissingNumber));
  if (!(ignoreFields & kIgnoreStreamPosition)) {
    const double position = plx_doubleForKey(json, "currentTime", kMissingNumber);
    // The position is a double, which storeNumber's float reference can't bind to, so the NaN test
    // is made here.
    if (!std::isnan(position)) result |= store(streamPosition_, position);
  }
  const long commands = plx_integerForKey(json, "supportedMediaCommands", kMissingCommands);
  if (commands != kMissingCommands) result |= store(supportedMediaCommands_, commands);
  if (!(ignoreFields & kIgnoreVolume)) result |= updateVolume(json);
  if (const auto ids = plx_arrayForKey(json, "activeTrackIds")) {
    auto trackIDs = trackIDsFrom(*ids);
    // Unset and empty differ: a first [] stores an empty list and counts as a change, a second []
    // does not.
    if (!activeTrackIDs_ || *activeTrackIDs_ != trackIDs) {
      activeTrackIDs_ = std::move(trackIDs);
      result |= kUpdatedStatus;
    }
  }
  if (const platform::Json* customData = platform::jsonValueForKey(json, "customData")) {
    // Custom data is not compared: when present it counts as a change, even if equal to the stored
    // value.
    customData_ = *customData;
    result |= kUpdatedStatus;
  }
  if (const platform::Json* media = platform::jsonValueForKey(json, "media")) {
    if (auto information = PLXMediaInformation::fromJSONObject(*media)) {
      // The metadata is checked before the move below empties information. Media that fails to
      // parse leaves the earlier media information in place.
      result |= kUpdatedStatus | (information->metadata() ? kUpdatedMetadata : 0);
      mediaInformation_ = std::move(information);
    }
  }
  return result;
}

int PLXMediaStatus::updatePlayerState(const platform::Json& json) {
  int result = 0;
  if (const auto state = plx_enum_names::valueForKey(json, "playerState", kPlayerStates, 0))
    result |= store(playerState_, *state);
  // This tests the stored state, so a message without "playerState" is judged by the last known
  // one. Going from PLAYING to IDLE with "FINISHED" stores both and returns 2; leaving idle clears
  // the reason without a bit of its own.
  if (playerState_ != kPlayerIdle) {
    idleReason_ = kIdleNone;
  } else if (const auto reason = plx_enum_names::valueForKey(json, "idleReason", kIdleReasons, 0)) {
    result |= store(idleReason_, *reason);
  }
  return result;
}

int PLXMediaStatus::updateVolume(const platform::Json& json) {
  const auto volume = plx_dictionaryForKey(json, "volume");
  if (!volume) return 0;
  // The bitwise | evaluates both sides; with || a changed level would keep the mute flag from
  // being stored.
  return storeNumber(volume_, plx_doubleForKey(*volume, "level", kMissingNumber)) |
         store(muted_, plx_boolForKey(*volume, "muted"));
}

std::string PLXMediaStatus::description() const {
  return platform::format(
      "<%p:%@> mediaSessionID: %ld, playerState: %ld, idleReason: %ld, playbackRate: %f, "
      "streamPosition: %f, volume: %f, muted: %d",
      static_cast<const void*>(this), "PLXMediaStatus", mediaSessionID_, playerState_, idleReason_,
      playbackRate_, streamPosition_, volume_, muted_);
}
