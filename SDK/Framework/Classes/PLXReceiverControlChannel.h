/*
 * Keeps one PLXRequestTracker per kind of request and acts as the object those trackers can report
 * to. Text comes in through didReceiveTextMessage, and the private handlers take a JSON message
 * together with the request id it belongs to. Results go to a delegate that is held weakly, so its
 * owner must keep it alive. Instances are shared, which lets the channel be handed to
 * PLXRequestTracker::setDelegate as a shared_ptr.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXPlixChannel.h"
#include "SDK/Framework/Classes/PLXReceiverControlChannelDelegate.h"
#include "SDK/Framework/Classes/PLXRequestTracker.h"
#include "platform/core/Json.h"
#include "platform/core/PassKey.h"

// Launches and stops receiver applications, asks for the device's status and for application
// availability, sets the device volume, and turns the device's status broadcasts into values
// for its delegate (the device manager). At most one request of each kind is pending: a newer
// one replaces the older. Main thread only.
class PLXReceiverControlChannel : public PLXPlixChannel,
                                  public PLXRequestTrackerDelegate,
                                  public std::enable_shared_from_this<PLXReceiverControlChannel> {
 public:
  static constexpr const char* kNamespace = "urn:x-plix:com.veltra.plix.receiver";
  static constexpr double kLaunchTimeout = 20.0;
  static constexpr double kRequestTimeout = 3.0;

  static std::shared_ptr<PLXReceiverControlChannel> create(std::string receiverDestinationID);
  PLXReceiverControlChannel(platform::PassKey<PLXReceiverControlChannel>,
                            std::string receiverDestinationID);

  const std::string& receiverDestinationID() const { return receiverDestinationID_; }
  std::shared_ptr<PLXReceiverControlChannelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::weak_ptr<PLXReceiverControlChannelDelegate>& delegate) {
    delegate_ = delegate;
  }
  bool awaitingFirstStatus() const { return awaitingFirstStatus_; }
  float lastKnownVolumeLevel() const { return lastKnownVolumeLevel_; }
  bool lastKnownMute() const { return lastKnownMute_; }

  // Each request returns its id, or 0 when nothing was sent.
  std::int32_t launchApplication(const std::string& applicationID,
                                 const std::optional<std::string>& senderLanguageCode);
  std::int32_t stopApplication();
  std::int32_t stopApplicationWithSessionID(const std::string& sessionID);
  std::int32_t requestDeviceStatus();
  std::int32_t requestAvailabilityForAppIDs(const std::vector<std::string>& applicationIDs);
  // The level is clamped to 0.0 .. 1.0.
  std::int32_t setVolume(float volume);
  std::int32_t setMuted(bool muted);

  // Already false inside the launch tracker's time-out and replacement callbacks, because the
  // tracker goes idle before it calls either.
  bool isLaunchingApplication() const { return launchTracker().isTracking(); }
  // Forgets the request without reporting anything.
  void cancelRequest(std::int32_t requestID);

  void didDisconnect() override;
  void didReceiveTextMessage(const std::string& message) override;

  // The tracker is idle by now and its own requestID() gives 0, so the argument is the one record
  // of which request timed out.
  void requestTrackerDidTimeOut(PLXRequestTracker& tracker, std::int32_t requestID) override;
  // Runs inside track, before the new id is stored; requestID is the old one.
  void requestTrackerDidReplace(PLXRequestTracker& tracker, std::int32_t requestID) override;

 protected:
  const char* className() const override { return "PLXReceiverControlChannel"; }

 private:
  // The values index trackers_, so they must run from 0 without gaps and kTrackerCount must stay
  // last: kLaunch is 0, kAvailability is 5, and kTrackerCount is 6, the array's size.
  enum TrackerKind { kLaunch, kStop, kStatus, kVolume, kMute, kAvailability, kTrackerCount };

  // Dereferences without a check, so the slot must be filled before any call. A const method can
  // return a mutable tracker because const covers the pointer, not what it points to.
  PLXRequestTracker& tracker(TrackerKind kind) const { return *trackers_[kind]; }
  PLXRequestTracker& launchTracker() const { return tracker(kLaunch); }
  // Compares addresses, so a callback that is given a tracker can tell its kind without looking at
  // request ids.
  bool isTracker(const PLXRequestTracker& candidate, TrackerKind kind) const {
    return &candidate == trackers_[kind].get();
  }
  std::int32_t sendRequest(TrackerKind kind, platform::Json message);
  platform::Json volumeRequest(platform::Json volume) const;
  void reportLaunchFailure(long code);

  void handleReceiverStatus(const platform::Json& message, std::int32_t requestID);
  void acceptVolume(PLXReceiverStatus& status);
  void handleAppAvailability(const platform::Json& message, std::int32_t requestID);
  void handleLaunchError(const platform::Json& message, std::int32_t requestID);
  void handleInvalidRequest(const platform::Json& message, std::int32_t requestID);

  std::string receiverDestinationID_;
  std::array<std::shared_ptr<PLXRequestTracker>, kTrackerCount> trackers_;
  bool awaitingFirstStatus_ = true;
  float lastKnownVolumeLevel_ = 0;
  bool lastKnownMute_ = false;
  std::weak_ptr<PLXReceiverControlChannelDelegate> delegate_;
};
