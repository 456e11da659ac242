/*
 * Polls the Wi-Fi state and compares each reading with the recorded one. Starting takes a silent
 * baseline and sets a timer, whose ticks go through the same check that callers can run by hand; a
 * difference replaces the record and then calls the handler.
 */
#include "platform/net/WifiNetworkMonitor.h"

#include "platform/core/Assert.h"

namespace platform {

std::shared_ptr<WifiNetworkMonitor> WifiNetworkMonitor::create(
    std::shared_ptr<CaptiveNetwork> network, double interval, std::function<void()> changed) {
  return std::make_shared<WifiNetworkMonitor>(PassKey<WifiNetworkMonitor>(), std::move(network),
                                              interval, std::move(changed));
}

WifiNetworkMonitor::WifiNetworkMonitor(PassKey<WifiNetworkMonitor>,
                                       std::shared_ptr<CaptiveNetwork> network, double interval,
                                       std::function<void()> changed)
    : network_(std::move(network)), interval_(interval), changed_(std::move(changed)) {
  PLATFORM_ASSERT(interval_ > 0, "a Wi-Fi monitor checks at a positive interval");
}

void WifiNetworkMonitor::start() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (timer_) return;
  // The baseline comes before the timer, so the first tick reports only what changed since the
  // start.
  refresh();
  timer_ =
      Timer::scheduledWeak(interval_, weak_from_this(), &WifiNetworkMonitor::checkOnTimer, true);
}

void WifiNetworkMonitor::checkOnTimer(Timer&) {
  check();
}

void WifiNetworkMonitor::stop() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void WifiNetworkMonitor::check() {
  PLATFORM_ASSERT_MAIN_THREAD();
  auto now = read();
  if (now == recorded_) return;
  // Recorded before the handler runs, so a check made from inside it compares with the new state
  // and does not report the same change again.
  recorded_ = std::move(now);
  // The handler may stop or drop the monitor.
  const auto keep = shared_from_this();
  if (changed_) changed_();
}

void WifiNetworkMonitor::refresh() {
  PLATFORM_ASSERT_MAIN_THREAD();
  recorded_ = read();
}

WifiNetworkMonitor::Networks WifiNetworkMonitor::read() const {
  const auto network = network_ ? network_ : CaptiveNetwork::shared();
  Networks networks;
  for (auto& name : network->supportedInterfaces()) {
    // The name is needed for this query, so it is moved into the list only afterwards. Order
    // counts in the comparison: the same interfaces listed differently are a change.
    auto info = network->currentNetworkInfo(name);
    networks.emplace_back(std::move(name), std::move(info));
  }
  return networks;
}

}  // namespace platform
