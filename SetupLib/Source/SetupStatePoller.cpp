#include "SetupLib/Source/SetupStatePoller.h"

#include "platform/core/Assert.h"

std::shared_ptr<SetupStatePoller> SetupStatePoller::create(std::shared_ptr<SetupPlixDevice> device,
                                                           std::string userAgent) {
  return std::make_shared<SetupStatePoller>(platform::PassKey<SetupStatePoller>(),
                                            std::move(device), std::move(userAgent));
}

SetupStatePoller::SetupStatePoller(platform::PassKey<SetupStatePoller>,
                                   std::shared_ptr<SetupPlixDevice> device, std::string userAgent)
    : device_(std::move(device)), userAgent_(std::move(userAgent)) {}

void SetupStatePoller::startPolling() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (deviceInfoPoller_) return;
  // The timer holds the poller and the poller its timer: a deliberate cycle that keeps the
  // poller alive while it polls, broken by stopPolling().
  deviceInfoPoller_ = platform::Timer::scheduled(
      kPollInterval, true,
      [self = shared_from_this()](platform::Timer&) { self->sendSorvikInfo(); });
}

void SetupStatePoller::stopPolling() {
  PLATFORM_ASSERT_MAIN_THREAD();
  deviceInfoPoller_.reset();  // may release the last reference to this poller: touch nothing after
}

void SetupStatePoller::poll() {
  PLATFORM_ASSERT_MAIN_THREAD();
  startPolling();
  deviceInfoPoller_->fire();
}

void SetupStatePoller::sendSorvikInfo() {
  PLATFORM_ASSERT_MAIN_THREAD();
  deviceInfoRequest_ = std::make_shared<GetDeviceInfoRequest>(userAgent_, device_,
                                                              GetDeviceInfoRequest::kOptionDetail);
  deviceInfoRequest_->execute();
}
