#include "SetupLib/Source/SetupStatePoller.h"

std::shared_ptr<SetupStatePoller> SetupStatePoller::create(std::shared_ptr<SetupPlixDevice> device,
                                                           std::string userAgent) {
  return std::shared_ptr<SetupStatePoller>(
      new SetupStatePoller(std::move(device), std::move(userAgent)));
}

SetupStatePoller::SetupStatePoller(std::shared_ptr<SetupPlixDevice> device, std::string userAgent)
    : device_(std::move(device)), userAgent_(std::move(userAgent)) {}

SetupStatePoller::~SetupStatePoller() {
  stopPolling();
}

void SetupStatePoller::startPolling() {
  if (deviceInfoPoller_) return;
  // The timer holds the poller, as a scheduled timer holds its target.
  deviceInfoPoller_ = platform::Timer::scheduled(
      kPollInterval, true,
      [self = shared_from_this()](platform::Timer&) { self->sendSorvikInfo(); });
}

void SetupStatePoller::stopPolling() {
  if (!deviceInfoPoller_) return;
  deviceInfoPoller_->invalidate();
  deviceInfoPoller_.reset();
}

void SetupStatePoller::poll() {
  startPolling();
  deviceInfoPoller_->fire();
}

void SetupStatePoller::sendSorvikInfo() {
  deviceInfoRequest_ = std::make_shared<GetDeviceInfoRequest>(userAgent_, device_,
                                                              GetDeviceInfoRequest::kOptionDetail);
  deviceInfoRequest_->execute();
}
