/*
 * Turns the start and stop notifications of HTTP fetches into a running count and drives a spinner
 * from it. Fetches that do not belong to the sign-in are filtered out, and other code can report
 * activity by calling increment and decrement directly. Each start schedules a delayed check of
 * the count, while a stop that ends the last activity takes effect at once.
 */
#include "Shared/SSOAuth/UI/SSOSignInActivityIndicator.h"

#include "Shared/SSOAuth/SSOService.h"
#include "platform/core/NotificationCenter.h"
#include "toolbox/VXTHTTPFetcher.h"

namespace {

constexpr double kSpinnerDelay = 0.5;
constexpr float kSpinnerInset = 10;

}  // namespace

const SSOSignInActivityIndicatorClass& SSOSignInActivityIndicatorClass::shared() {
  static const SSOSignInActivityIndicatorClass metadata;
  return metadata;
}

std::shared_ptr<SSOSignInActivityIndicator> SSOSignInActivityIndicator::make() {
  return View::make<SSOSignInActivityIndicator>(platform::Rect{0, 0, 50, 50});
}

void SSOSignInActivityIndicator::didSetUp() {
  View::didSetUp();
  activityIndicator_ =
      View::make<platform::ActivityIndicatorView>({}, platform::ActivityIndicatorViewStyle::Gray);
  addSubview(activityIndicator_);
  std::weak_ptr<SSOSignInActivityIndicator> weakSelf =
      std::static_pointer_cast<SSOSignInActivityIndicator>(shared_from_this());
  // The outer lambda is used only during setup, so it may capture by reference. The inner one
  // outlives it and takes its own copies of weakSelf and starts.
  const auto observe = [&](const char* name, bool starts) {
    observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        name, [weakSelf, starts](const platform::Notification& notification) {
          const auto* fetcher = notification.senderAs<VXTHTTPFetcher>();
          if (!fetcher || !SSOService::isSSOFetcher(*fetcher)) return;
          const auto self = weakSelf.lock();
          if (!self) return;
          if (starts)
            self->increment();
          else
            self->decrement();
        }));
  };
  observe(kVXTHTTPFetcherStartedNotification, true);
  // A fetch waiting to retry counts as activity too, so the wait between two attempts is covered
  // by its own start and stop pair.
  observe(kVXTHTTPFetcherRetryDelayStartedNotification, true);
  observe(kVXTHTTPFetcherStoppedNotification, false);
  observe(kVXTHTTPFetcherRetryDelayStoppedNotification, false);
}

void SSOSignInActivityIndicator::increment() {
  ++activityCount_;
  std::weak_ptr<SSOSignInActivityIndicator> weakSelf =
      std::static_pointer_cast<SSOSignInActivityIndicator>(shared_from_this());
  // Drops the handles of checks that are no longer pending, so the list does not grow with every
  // fetch.
  std::erase_if(delayedStarts_,
                [](const platform::TaskHandle& handle) { return !handle.isPending(); });
  // Short activity shows nothing.
  delayedStarts_.push_back(platform::RunLoop::main().postAfter(kSpinnerDelay, [weakSelf] {
    const auto self = weakSelf.lock();
    // The count is read when the delay ends, not when it was scheduled. A fetch that stopped after
    // 0.2 seconds with nothing else running leaves it at 0, and the spinner stays still.
    if (self && self->activityCount_ > 0) self->activityIndicator_->startAnimating();
  }));
}

void SSOSignInActivityIndicator::decrement() {
  const auto previous = activityCount_--;
  // The test uses the count before the decrement: going from 2 to 1 keeps the spinner running,
  // going from 1 to 0 stops it.
  if (previous <= 1) activityIndicator_->stopAnimating();
}

void SSOSignInActivityIndicator::layoutSubviews() {
  const auto bounds = this->bounds();
  // A 50 by 50 view leaves 50 - 2 * 10 = 30 points each way for the spinner, placed at 10, 10.
  activityIndicator_->setFrame({bounds.origin.x + kSpinnerInset, bounds.origin.y + kSpinnerInset,
                                bounds.size.width - 2 * kSpinnerInset,
                                bounds.size.height - 2 * kSpinnerInset});
}
