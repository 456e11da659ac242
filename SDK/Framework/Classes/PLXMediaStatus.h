/*
 * Holds a local picture of a media session that can be changed in two ways: by merging received
 * JSON, which reports what changed, or through the setters, which write directly and report
 * nothing. Both write the same fields, so an update is compared with whatever a setter left there.
 * If setVolume(0.5f) is followed by a message with level 0.5, that level brings no change bit.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "SDK/Framework/Classes/PLXMediaInformation.h"
#include "platform/core/Json.h"

// The sender's copy of the receiver media player's state, updated in place from MEDIA_STATUS
// entries.
class PLXMediaStatus {
 public:
  // The fields are plain long, so neither the setters nor the type limits them to these values.
  // Zero is the starting state and also what an unrecognised state string is read as.
  enum PlayerState : long {
    kPlayerUnknown,
    kPlayerIdle,
    kPlayerPlaying,
    kPlayerPaused,
    kPlayerBuffering
  };
  enum IdleReason : long { kIdleNone, kIdleFinished, kIdleCancelled, kIdleInterrupted, kIdleError };
  // Bits of an update's result.
  static constexpr int kUpdatedSessionID = 1;
  // Bits combine: a new session whose media carries metadata gives 1 | 2 | 4 = 7.
  static constexpr int kUpdatedStatus = 2;
  static constexpr int kUpdatedMetadata = 4;
  // Bits of the fields an update leaves alone.
  static constexpr int kIgnoreVolume = 1;
  // Passing both bits, 1 | 2 = 3, merges everything except volume, mute and position.
  static constexpr int kIgnoreStreamPosition = 2;

  explicit PLXMediaStatus(long mediaSessionID = 0,
                          std::optional<PLXMediaInformation> mediaInformation = std::nullopt);
  explicit PLXMediaStatus(const platform::Json& json);

  // Which kinds of change json brought (kUpdated... bits). Anything but an object changes
  // nothing (logged).
  int updateFromJSONObject(const platform::Json& json, int ignoreFields = 0);

  // Whether the supported commands share a bit with commands.
  bool isMediaCommandSupported(std::int32_t commands) const {
    // One shared bit is enough: with 5 supported, asking for 6 succeeds through bit 4 although bit
    // 2 is missing. To require several commands, ask for each separately. Asking for 0 gives
    // false.
    return (supportedMediaCommands_ & commands) != 0;
  }

  long mediaSessionID() const { return mediaSessionID_; }
  void setMediaSessionID(long id) { mediaSessionID_ = id; }
  long playerState() const { return playerState_; }
  // Sets the state alone; the idle reason is cleared for a non-idle state only when JSON is
  // merged.
  void setPlayerState(long state) { playerState_ = state; }
  long idleReason() const { return idleReason_; }
  void setIdleReason(long reason) { idleReason_ = reason; }
  float playbackRate() const { return playbackRate_; }
  void setPlaybackRate(float rate) { playbackRate_ = rate; }
  const std::optional<PLXMediaInformation>& mediaInformation() const { return mediaInformation_; }
  void setMediaInformation(std::optional<PLXMediaInformation> information) {
    mediaInformation_ = std::move(information);
  }
  double streamPosition() const { return streamPosition_; }
  void setStreamPosition(double position) { streamPosition_ = position; }
  float volume() const { return volume_; }
  void setVolume(float volume) { volume_ = volume; }
  bool isMuted() const { return muted_; }
  void setIsMuted(bool muted) { muted_ = muted; }
  const std::optional<std::vector<long>>& activeTrackIDs() const { return activeTrackIDs_; }
  void setActiveTrackIDs(std::optional<std::vector<long>> ids) { activeTrackIDs_ = std::move(ids); }
  const std::optional<platform::Json>& customData() const { return customData_; }
  void setCustomData(std::optional<platform::Json> data) { customData_ = std::move(data); }
  std::int32_t supportedMediaCommands() const { return supportedMediaCommands_; }
  void setSupportedMediaCommands(std::int32_t commands) { supportedMediaCommands_ = commands; }

  std::string description() const;

 private:
  int updatePlayerState(const platform::Json& json);
  int updateVolume(const platform::Json& json);

  long mediaSessionID_;
  long playerState_ = kPlayerUnknown;
  long idleReason_ = kIdleNone;
  float playbackRate_ = 0;
  std::optional<PLXMediaInformation> mediaInformation_;
  double streamPosition_ = 0;
  float volume_ = 0;
  bool muted_ = false;
  // Unset until a message or setter supplies a list; an empty list is a separate value meaning
  // that a list came with no usable track.
  std::optional<std::vector<long>> activeTrackIDs_;
  std::optional<platform::Json> customData_;
  std::int32_t supportedMediaCommands_ = 0;
};
