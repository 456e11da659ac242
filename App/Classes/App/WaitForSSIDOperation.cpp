/*
 * Polls the Wi-Fi detector from a timer that start() sets up, and finishes without error at the
 * first non-empty SSID or with an error once the polls run out. Either end, cancel() and
 * destruction go through stopTimer().
 */
#include "App/Classes/App/WaitForSSIDOperation.h"

#include "SetupLib/Source/PlixSetupError.h"
#include "platform/core/Assert.h"

std::shared_ptr<WaitForSSIDOperation> WaitForSSIDOperation::create(
    std::shared_ptr<const SetupHotspotDetector> wifi) {
  return std::make_shared<WaitForSSIDOperation>(platform::PassKey<WaitForSSIDOperation>(),
                                                std::move(wifi));
}

WaitForSSIDOperation::WaitForSSIDOperation(platform::PassKey<WaitForSSIDOperation>,
                                           std::shared_ptr<const SetupHotspotDetector> wifi)
    : wifi_(std::move(wifi)) {
  PLATFORM_ASSERT(wifi_ != nullptr, "No Wi-Fi detector");
}

WaitForSSIDOperation::~WaitForSSIDOperation() {
  stopTimer();
}

void WaitForSSIDOperation::start() {
  AsyncOperation::start();
  if (isCancelled()) return;
  // The operation owns the timer, so the timer gets only a weak pointer back; a strong one would
  // form a cycle.
  const std::weak_ptr weakSelf = std::static_pointer_cast<WaitForSSIDOperation>(shared_from_this());
  pollTimer_ =
      platform::Timer::scheduledWeak(kPollInterval, weakSelf, &WaitForSSIDOperation::poll, true);
}

void WaitForSSIDOperation::cancel() {
  stopTimer();
  AsyncOperation::cancel();
}

void WaitForSSIDOperation::poll(platform::Timer&) {
  if (isCancelled() || isFinished()) return;
  ++pollCount_;
  // The SSID is tested before the limit, so one first readable at poll 20, about 10 s in, still
  // succeeds.
  if (const auto ssid = wifi_->currentSSID(); ssid && !ssid->empty()) {
    stopTimer();
    didFinishWithError(std::nullopt);
  } else if (pollCount_ >= kMaxPolls) {
    stopTimer();
    didFinishWithError(PlixSetupError::errorWithCode(PlixSetupError::kDidNotReconnectToReadableSSID,
                                                     std::nullopt, shared_from_this()));
  }
}

void WaitForSSIDOperation::stopTimer() {
  // Null before start() and after an earlier stop, so repeated calls do nothing.
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
}
