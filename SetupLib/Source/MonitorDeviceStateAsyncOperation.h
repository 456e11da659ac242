#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "SetupLib/Source/ProfiledAsyncOperation.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"

// Polls a device's info after it was told to join a network, until it is connected (success),
// reports a failure state (set-up error 4), or takes too long or goes silent (set-up error 3).
// Polls are at least kPollInterval apart, start to start, and never overlap. Main thread only.
class MonitorDeviceStateAsyncOperation : public ProfiledAsyncOperation,
                                         public NetworkRequestDelegate {
 public:
  static constexpr double kPollInterval = 1.0;
  static constexpr double kMonitorTimeout = 120.0;
  static constexpr double kSilenceTimeout = 30.0;

  static std::shared_ptr<MonitorDeviceStateAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device);
  MonitorDeviceStateAsyncOperation(platform::PassKey<MonitorDeviceStateAsyncOperation>,
                                   std::string userAgent, std::shared_ptr<SetupPlixDevice> device);
  ~MonitorDeviceStateAsyncOperation() override;

  void start() override;
  void cancel() override;

  bool deviceInConnectedTerminalState() const;
  bool deviceInDisconnectedTerminalState() const;

  const std::string& userAgent() const { return userAgent_; }
  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  const std::shared_ptr<GetDeviceInfoRequest>& getDeviceInfoRequest() const {
    return getDeviceInfoRequest_;
  }
  // Seconds since 1970; 0 until set.
  double startPollTime() const { return startPollTime_; }
  double lastSuccessfulPollTime() const { return lastSuccessfulPollTime_; }
  double timeOfLastPoll() const { return timeOfLastPoll_; }
  unsigned long pollCount() const { return pollCount_; }

  // One state-poll event; the context is ignored.
  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override;

  void networkRequestDidComplete(NetworkRequest& request) override;
  void networkRequest(NetworkRequest& request, const platform::Error& error) override;

 private:
  void sendPoll();
  void scheduleNextPoll();
  // Finishes with error 3 when the monitor ran or the device was silent too long.
  bool finishIfTimedOut();
  void finishAndWithdraw(const std::optional<platform::Error>& error);
  // Stops the request in flight and lets it go.
  void withdrawRequest();
  bool isCurrent(const NetworkRequest& request) const;

  std::string userAgent_;
  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<GetDeviceInfoRequest> getDeviceInfoRequest_;
  double startPollTime_ = 0;
  double lastSuccessfulPollTime_ = 0;
  double timeOfLastPoll_ = 0;
  unsigned long pollCount_ = 0;
  platform::TaskHandle pendingPoll_;
};
