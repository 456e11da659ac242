/*
 * Decides whether a failed fetch is tried again and arms the timer that does it.
 * shouldRetryNowForStatus allows a retry after an authorization refresh or while back-off has
 * room, then lets the delegate and the retry block overrule the answer. beginRetryTimer works out
 * the next delay and passes it to primeRetryTimerWithNewTimeInterval, which keeps it in
 * lastRetryInterval_ as the base of the following one. When the timer fires, it clears itself,
 * raises retryCount_ and calls retryFetch. The shared state is read and changed under mutex_,
 * which is released before the authorizer, delegate or block is called.
 */
#include <algorithm>

#include "internal/VXTHTTPFetcherSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Random.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTHTTPFetcher.h"

using platform::Error;
using vxt_http_fetcher::uptime;

namespace {

// 1.0 to 2.0 seconds.
double randomMinRetryInterval() {
  return 1.0 + static_cast<double>(platform::Random::uniformInt(uint64_t{0}, 65535)) / 65535.0;
}

}  // namespace

// Retry

bool VXTHTTPFetcher::isRetryEnabled() const {
  std::lock_guard lock(mutex_);
  return retryEnabled_;
}

// Only the change from off to on resets the back-off settings, so intervals and factor must be set
// after enabling or they are lost. Enabling twice or disabling leaves them alone.
void VXTHTTPFetcher::setRetryEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (enabled && !retryEnabled_) {
    minRetryInterval_ = randomMinRetryInterval();
    maxRetryInterval_ = -1;
    retryFactor_ = 2.0;
    lastRetryInterval_ = 0;
  }
  retryEnabled_ = enabled;
}

double VXTHTTPFetcher::minRetryInterval() const {
  std::lock_guard lock(mutex_);
  return minRetryInterval_;
}

// Zero or less draws a new random minimum, so that fetchers which failed together do not all retry
// at the same moment.
void VXTHTTPFetcher::setMinRetryInterval(double seconds) {
  std::lock_guard lock(mutex_);
  minRetryInterval_ = seconds > 0 ? seconds : randomMinRetryInterval();
}

double VXTHTTPFetcher::maxRetryInterval() const {
  std::lock_guard lock(mutex_);
  return maxRetryInterval_;
}

void VXTHTTPFetcher::setMaxRetryInterval(double seconds) {
  std::lock_guard lock(mutex_);
  maxRetryInterval_ = seconds > 0 ? seconds : -1;
}

double VXTHTTPFetcher::retryFactor() const {
  std::lock_guard lock(mutex_);
  return retryFactor_;
}

void VXTHTTPFetcher::setRetryFactor(double factor) {
  std::lock_guard lock(mutex_);
  retryFactor_ = factor;
}

unsigned VXTHTTPFetcher::retryCount() const {
  std::lock_guard lock(mutex_);
  return retryCount_;
}

double VXTHTTPFetcher::nextRetryInterval() const {
  std::lock_guard lock(mutex_);
  return nextRetryIntervalLocked();
}

// The minimum is applied last, so it wins over a smaller maximum, -1 included. With minimum 1,
// maximum 10 and factor 2, a last interval of 0 gives 1, then 2, 4 and 8; after 8 the product 16
// is cut to 10.
double VXTHTTPFetcher::nextRetryIntervalLocked() const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  double interval = lastRetryInterval_ * retryFactor_;
  if (interval >= maxRetryInterval_) interval = maxRetryInterval_;
  if (interval <= minRetryInterval_) interval = minRetryInterval_;
  return interval;
}

// The domain is checked first, since a code has its meaning only within its domain.
bool VXTHTTPFetcher::isRetryError(const Error& error) {
  if (error.domain() == kVXTHTTPFetcherStatusDomain)
    return error.code() == 408 || error.code() == 503 || error.code() == 504;
  if (error.domain() == platform::UrlError::kDomain)
    return error.code() == platform::UrlError::kTimedOut ||
           error.code() == platform::UrlError::kNetworkConnectionLost;
  return false;
}

bool VXTHTTPFetcher::shouldRetryNowForStatus(int status, std::optional<Error> error) {
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer;
  bool refreshCandidate = false;
  {
    std::lock_guard lock(mutex_);
    authorizer = authorizer_;
    refreshCandidate = authorizer && !hasAttemptedAuthRefresh_ && status == 401;
  }
  bool willRefresh = false;
  if (refreshCandidate && authorizer->primeForRefresh().value_or(false)) {
    std::lock_guard lock(mutex_);
    hasAttemptedAuthRefresh_ = true;
    // Without this the repeated request would still carry the rejected authorization.
    if (request_) request_->headers().remove("Authorization");
    willRefresh = true;
  }
  bool backOff = false;
  {
    std::lock_guard lock(mutex_);
    const double elapsed = initialRequestDate_ ? uptime() - *initialRequestDate_ : 0;
    // The next delay must be strictly below the maximum: after 1, 2, 4 and 8 with a maximum of 10,
    // the next would be 10, so back-off ends. The time since initialRequestDate_ may also be at
    // most three times the maximum, here 30 seconds.
    backOff = retryEnabled_ && nextRetryIntervalLocked() < maxRetryInterval_ &&
              (maxRetryInterval_ <= -1 || elapsed <= 3 * maxRetryInterval_);
  }
  if (!willRefresh && !backOff) return false;
  if (!error) {
    std::lock_guard lock(mutex_);
    error = statusErrorLocked(status);
  }
  // A status such as 404 gives false here, yet the delegate or the block can still turn it into a
  // retry.
  bool answer = willRefresh || isRetryError(*error);
  std::shared_ptr<VXTHTTPFetcherDelegate> delegate;
  RetryBlock block;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
    block = retryBlock_;
  }
  if (delegate)
    if (const auto decision = delegate->fetcherWillRetry(*this, answer, *error)) answer = *decision;
  if (block) answer = block(answer, *error);
  return answer;
}

void VXTHTTPFetcher::beginRetryTimer() {
  // The posted call holds a shared pointer, so the fetcher lives until the main loop gets to it.
  if (delegateQueue() && !platform::isMainThread()) {
    platform::RunLoop::main().post([self = shared_from_this()] { self->beginRetryTimer(); });
    return;
  }
  double interval = nextRetryInterval();
  {
    std::lock_guard lock(mutex_);
    // A refresh retry before back-off was ever set up runs at once.
    if (interval >= maxRetryInterval_) interval = maxRetryInterval_;
  }
  primeRetryTimerWithNewTimeInterval(interval);
  platform::NotificationCenter::defaultCenter().post(kVXTHTTPFetcherRetryDelayStartedNotification,
                                                     this);
}

void VXTHTTPFetcher::primeRetryTimerWithNewTimeInterval(double seconds) {
  destroyRetryTimer();
  std::lock_guard lock(mutex_);
  lastRetryInterval_ = seconds;
  auto& loop = delegateQueue_ ? platform::RunLoop::main() : platform::RunLoop::current();
  // The timer holds the fetcher weakly, because the fetcher owns the timer and a strong capture
  // would keep both alive. A negative delay counts as 0.
  retryTimer_ = platform::Timer::scheduled(loop, std::max(seconds, 0.0), false,
                                           [weak = weak_from_this()](platform::Timer&) {
                                             const auto self = weak.lock();
                                             if (!self) return;
                                             self->destroyRetryTimer();
                                             {
                                               std::lock_guard lock(self->mutex_);
                                               ++self->retryCount_;
                                             }
                                             self->retryFetch();
                                           });
}

void VXTHTTPFetcher::destroyRetryTimer() {
  std::shared_ptr<platform::Timer> timer;
  {
    std::lock_guard lock(mutex_);
    // Moving the pointer out under the lock hands the timer to one caller only, so its stopped
    // notification is posted once.
    timer = std::move(retryTimer_);
    retryTimer_.reset();
  }
  // Letting the timer go stops it; it may be firing on its loop right now, which keeps it.
  if (!timer) return;
  platform::NotificationCenter::defaultCenter().post(kVXTHTTPFetcherRetryDelayStoppedNotification,
                                                     this);
}

bool VXTHTTPFetcher::isRetryTimerArmed() const {
  std::lock_guard lock(mutex_);
  return retryTimer_ != nullptr;
}

void VXTHTTPFetcher::retryFetch() {
  stopFetchReleasingCallbacks(false);
  beginFetchMayDelay(true, true);
}

void VXTHTTPFetcher::setRetryBlock(RetryBlock block) {
  std::lock_guard lock(mutex_);
  retryBlock_ = std::move(block);
}
