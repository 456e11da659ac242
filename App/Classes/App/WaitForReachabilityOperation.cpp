/*
 * Waits until the network is reachable over Wi-Fi and ends with an error when that fails. start()
 * sets up two triggers, a reachability notification and a poll timer, and both lead to check(),
 * which decides whether to finish. finish() stops both triggers before it reports the outcome.
 * Cancelling and destruction run the same clean-up.
 */
#include "App/Classes/App/WaitForReachabilityOperation.h"

#include "SetupLib/Source/PlixSetupError.h"
#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/system/SystemLog.h"

namespace {
constexpr int kInfoPriority = 6;
}

std::shared_ptr<WaitForReachabilityOperation> WaitForReachabilityOperation::create(
    std::int32_t reachabilityType, std::shared_ptr<const SetupHotspotDetector> hotspot,
    std::shared_ptr<platform::RoutingSource> routing) {
  return std::make_shared<WaitForReachabilityOperation>(
      platform::PassKey<WaitForReachabilityOperation>(), reachabilityType, std::move(hotspot),
      std::move(routing));
}

WaitForReachabilityOperation::WaitForReachabilityOperation(
    platform::PassKey<WaitForReachabilityOperation>, std::int32_t reachabilityType,
    std::shared_ptr<const SetupHotspotDetector> hotspot,
    std::shared_ptr<platform::RoutingSource> routing)
    : reachabilityType_(reachabilityType),
      hotspot_(std::move(hotspot)),
      routing_(std::move(routing)) {
  PLATFORM_ASSERT(reachabilityType_ >= kReachabilityTypeHotspot &&
                      reachabilityType_ <= kReachabilityTypeLocalWiFi,
                  "Unknown reachability type");
  PLATFORM_ASSERT(hotspot_ != nullptr, "No hotspot detector");
}

WaitForReachabilityOperation::~WaitForReachabilityOperation() {
  cleanUp();
}

std::shared_ptr<Reachability> WaitForReachabilityOperation::makeReachability() const {
  switch (reachabilityType_) {
    case kReachabilityTypeLocalWiFi:
      return Reachability::reachabilityForLocalWiFi(routing_);
    case kReachabilityTypeInternet:
      return Reachability::reachabilityForInternetConnection(routing_);
    default:
      return Reachability::reachabilityWithHostName(SetupHotspotDetector::kHotspotDeviceAddress,
                                                    routing_);
  }
}

void WaitForReachabilityOperation::start() {
  AsyncOperation::start();
  if (isCancelled()) return;
  reachability_ = makeReachability();
  // Observer and timer get only a weak reference, so neither keeps the operation alive.
  const std::weak_ptr weakSelf =
      std::static_pointer_cast<WaitForReachabilityOperation>(shared_from_this());
  // Observing before the notifier starts means its first change is not missed.
  reachabilityObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kNetworkReachabilityChangedNotification, reachability_.get(),
      [weakSelf](const platform::Notification&) {
        if (const auto self = weakSelf.lock()) self->check();
      });
  reachability_->startNotifier();
  pollCount_ = 0;
  pollTimer_ = platform::Timer::scheduledWeak(kPollInterval, weakSelf,
                                              &WaitForReachabilityOperation::poll, true);
  // The network may already be reachable, in which case no change notification need follow.
  check();
}

void WaitForReachabilityOperation::cancel() {
  cleanUp();
  AsyncOperation::cancel();
}

void WaitForReachabilityOperation::check() {
  // cleanUp() resets reachability_, so a trigger that arrives after a cancel does nothing.
  if (isFinished() || !reachability_) return;
  // Comes first because Wi-Fi reachability on another network must not count as reaching the
  // hotspot. Off the set-up network this type fails at once, without waiting for the polls.
  if (reachabilityType_ == kReachabilityTypeHotspot && !hotspot_->isOnSetupNetwork()) {
    finish(false);
  } else if (reachability_->currentReachabilityStatus() == ReachableViaWiFi) {
    finish(true);
  } else if (pollCount_ >= kMaxPolls) {
    finish(false);
  }
}

void WaitForReachabilityOperation::poll(platform::Timer&) {
  if (isFinished()) return;
  platform::SystemLog::shared()->write(kInfoPriority, "Reachability pollTimerDidFire");
  check();
  // Counted after the check, so poll n sees n - 1: with a limit of 3, the fourth poll is the one
  // that gives up.
  ++pollCount_;
}

void WaitForReachabilityOperation::finish(bool success) {
  cleanUp();
  if (success) {
    didFinishWithError(std::nullopt);
  } else {
    didFinishWithError(PlixSetupError::errorWithCode(
        PlixSetupError::kCouldNotEstablishHotspotReachability, std::nullopt, shared_from_this()));
  }
}

// Can run repeatedly, as after finish() and again in the destructor: pointers are tested before
// use and reset afterwards.
void WaitForReachabilityOperation::cleanUp() {
  if (reachability_) reachability_->stopNotifier();
  reachabilityObserver_ = {};
  reachability_.reset();
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
}
