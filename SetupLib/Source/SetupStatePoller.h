#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Refreshes a device's record with its info every kPollInterval while polling. The timer
// keeps the poller alive until stopPolling(). Main thread only.
class SetupStatePoller : public std::enable_shared_from_this<SetupStatePoller> {
 public:
  static constexpr double kPollInterval = 45.0;

  static std::shared_ptr<SetupStatePoller> create(std::shared_ptr<SetupPlixDevice> device,
                                                  std::string userAgent);
  SetupStatePoller(platform::PassKey<SetupStatePoller>, std::shared_ptr<SetupPlixDevice> device,
                   std::string userAgent);
  SetupStatePoller(const SetupStatePoller&) = delete;
  SetupStatePoller& operator=(const SetupStatePoller&) = delete;

  // Starts the repeating timer unless it runs.
  void startPolling();
  void stopPolling();
  // Starts polling and asks at once, leaving the schedule as it was.
  void poll();
  // Sends one info request; its reply only updates the record.
  void sendSorvikInfo();

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  const std::string& userAgent() const { return userAgent_; }
  const std::shared_ptr<platform::Timer>& deviceInfoPoller() const { return deviceInfoPoller_; }
  const std::shared_ptr<GetDeviceInfoRequest>& deviceInfoRequest() const {
    return deviceInfoRequest_;
  }

 private:
  std::shared_ptr<SetupPlixDevice> device_;
  std::string userAgent_;
  std::shared_ptr<platform::Timer> deviceInfoPoller_;
  std::shared_ptr<GetDeviceInfoRequest> deviceInfoRequest_;
};
