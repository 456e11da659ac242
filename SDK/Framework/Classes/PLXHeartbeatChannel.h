#pragma once

#include <memory>
#include <string>

#include "SDK/Framework/Classes/PLXHeartbeatChannelDelegate.h"
#include "SDK/Framework/Classes/PLXPlixChannel.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Keeps a device connection alive: pings the transport end point after half the inactivity
// time-out of quiet, answers the device's pings, and reports a time-out once after the whole
// time-out of silence. Main thread only.
class PLXHeartbeatChannel : public PLXPlixChannel,
                            public std::enable_shared_from_this<PLXHeartbeatChannel> {
 public:
  static constexpr const char* kNamespace = "urn:x-plix:com.veltra.plix.tp.heartbeat";
  static constexpr const char* kTransportDestinationID = "transport-0";

  static std::shared_ptr<PLXHeartbeatChannel> create();
  explicit PLXHeartbeatChannel(platform::PassKey<PLXHeartbeatChannel>);

  std::shared_ptr<PLXHeartbeatChannelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLXHeartbeatChannelDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  double inactivityTimeout() const { return inactivityTimeout_; }
  double heartbeatInterval() const { return heartbeatInterval_; }
  bool isRunning() const { return inactivityTimer_ != nullptr; }

  // The time-out must be positive.
  void startHeartbeatWithInactivityTimeout(double inactivityTimeout);
  // Restarts both periods; does nothing while the heartbeat is stopped.
  void resetHeartbeat();
  void stopHeartbeat();

  bool sendPing();
  bool sendPong();

  void didDisconnect() override;
  void didReceiveTextMessage(const std::string& message) override;

 protected:
  const char* className() const override { return "PLXHeartbeatChannel"; }

 private:
  void scheduleTimers();
  void heartbeatTimerFired(platform::Timer& timer);
  void inactivityTimerFired(platform::Timer& timer);
  bool sendMessageOfType(const char* type);

  double inactivityTimeout_ = 0;
  double heartbeatInterval_ = 0;
  std::shared_ptr<platform::Timer> heartbeatTimer_;
  std::shared_ptr<platform::Timer> inactivityTimer_;
  std::weak_ptr<PLXHeartbeatChannelDelegate> delegate_;
};
