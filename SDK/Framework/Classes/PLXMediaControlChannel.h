#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXMediaControlChannelDelegate.h"
#include "SDK/Framework/Classes/PLXMediaInformation.h"
#include "SDK/Framework/Classes/PLXMediaStatus.h"
#include "SDK/Framework/Classes/PLXMediaTextTrackStyle.h"
#include "SDK/Framework/Classes/PLXPlixChannel.h"
#include "SDK/Framework/Classes/PLXRequestTracker.h"
#include "platform/core/Json.h"
#include "platform/core/PassKey.h"

// Drives the receiver's standard media player: load, play, pause, stop, seek, stream volume,
// tracks and status. Keeps the latest media status and estimates the stream position from it.
// Requests never time out; a newer request of a kind replaces the pending one. Main thread only.
class PLXMediaControlChannel : public PLXPlixChannel,
                               public PLXRequestTrackerDelegate,
                               public std::enable_shared_from_this<PLXMediaControlChannel> {
 public:
  static constexpr const char* kNamespace = "urn:x-plix:com.veltra.plix.media";
  static constexpr const char* kCustomDataKey = "PLXErrorCustomDataKey";

  enum ResumeState : long {
    kResumeStateUnchanged = 0,
    kResumeStatePlay = 1,
    kResumeStatePause = 2
  };

  static std::shared_ptr<PLXMediaControlChannel> create();
  explicit PLXMediaControlChannel(platform::PassKey<PLXMediaControlChannel>);

  std::shared_ptr<PLXMediaControlChannelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::weak_ptr<PLXMediaControlChannelDelegate>& delegate) {
    delegate_ = delegate;
  }
  // None before the first status and after a disconnect.
  const std::optional<PLXMediaStatus>& mediaStatus() const { return mediaStatus_; }
  void setMediaStatus(std::optional<PLXMediaStatus> status) { mediaStatus_ = std::move(status); }
  // The held status's session id.
  std::optional<long> mediaSessionID() const;
  // Seconds into the stream now, extrapolated while playing; 0 without a status or media.
  double approximateStreamPosition() const;

  // Each request returns its id, or 0 when nothing was sent. All but load and requestStatus
  // need a media status.
  std::int32_t loadMedia(const PLXMediaInformation& mediaInfo, bool autoplay = true,
                         double playPosition = 0,
                         const std::optional<std::vector<long>>& activeTrackIDs = std::nullopt,
                         const std::optional<platform::Json>& customData = std::nullopt);
  std::int32_t setActiveTrackIDs(const std::optional<std::vector<long>>& activeTrackIDs);
  std::int32_t setTextTrackStyle(const std::optional<PLXMediaTextTrackStyle>& textTrackStyle);
  std::int32_t pause(const std::optional<platform::Json>& customData = std::nullopt);
  std::int32_t stop(const std::optional<platform::Json>& customData = std::nullopt);
  std::int32_t play(const std::optional<platform::Json>& customData = std::nullopt);
  std::int32_t seekToTimeInterval(double position, long resumeState = kResumeStateUnchanged,
                                  const std::optional<platform::Json>& customData = std::nullopt);
  // The volume is clamped to 0.0 .. 1.0.
  std::int32_t setStreamVolume(float volume,
                               const std::optional<platform::Json>& customData = std::nullopt);
  std::int32_t setStreamMuted(bool muted,
                              const std::optional<platform::Json>& customData = std::nullopt);
  std::int32_t requestStatus();

  // An error of code whose user info carries the message's "customData", if it has one.
  static PLXError createErrorWithCode(long code, const platform::Json& json);

  void didConnect() override;
  void didDisconnect() override;
  void didReceiveTextMessage(const std::string& message) override;

  void requestTrackerDidTimeOut(PLXRequestTracker& tracker, std::int32_t requestID) override;
  void requestTrackerDidReplace(PLXRequestTracker& tracker, std::int32_t requestID) override;

 protected:
  const char* className() const override { return "PLXMediaControlChannel"; }

 private:
  // In the order in which replies are matched.
  enum TrackerKind {
    kLoad,
    kPause,
    kPlay,
    kStop,
    kStatus,
    kVolume,
    kMute,
    kSeek,
    kTrackStyle,
    kActiveTracks,
    kTrackerCount
  };

  PLXRequestTracker& tracker(TrackerKind kind) const { return *trackers_[kind]; }
  std::int32_t nextRequestID();
  std::optional<long> requiredMediaSessionID() const;
  std::int32_t sendSessionRequest(TrackerKind kind, const char* type, platform::Json keys,
                                  const std::optional<platform::Json>& customData);
  std::int32_t sendRequest(TrackerKind kind, const platform::Json& request);
  void reportLoadFailure(const PLXError& error);

  void handleMediaStatus(const platform::Json& message, std::int32_t requestID);
  void handleRequestError(const platform::Json& message, std::int32_t requestID, long code);
  void handleLoadError(const platform::Json& message, std::int32_t requestID, long code);
  std::optional<TrackerKind> clearTrackerOf(std::int32_t requestID);
  void updateStatus(const platform::Json* status, bool& statusChanged, bool& metadataChanged);

  std::int32_t requestID_ = 0;
  double streamPositionUpdatedTimeIntervalSince1970_ = 0;
  std::int32_t internalStatusRequestID_ = PLXRequestTracker::kInvalidRequestID;
  std::array<std::shared_ptr<PLXRequestTracker>, kTrackerCount> trackers_;
  std::optional<PLXMediaStatus> mediaStatus_;
  std::weak_ptr<PLXMediaControlChannelDelegate> delegate_;
};
