/*
 * Holds one request id and, when the time-out is positive, a one-shot timer for it; id 0 means
 * idle. A request ends by being cleared, replaced or timed out, and all three pass through goIdle.
 * The delegate is called only after that, so it sees an idle tracker.
 */
#include "SDK/Framework/Classes/PLXRequestTracker.h"

#include "SDK/Framework/Classes/PLXTimerAdditions.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"

namespace {
constexpr double kTimeoutTolerance = 1.0;
}

std::shared_ptr<PLXRequestTracker> PLXRequestTracker::create(double timeout) {
  return std::make_shared<PLXRequestTracker>(platform::PassKey<PLXRequestTracker>(), timeout);
}

void PLXRequestTracker::track(std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Copied first, because clear() sets requestID_ to 0 and the delegate needs the old id.
  const std::int32_t replaced = requestID_;
  if (clear()) {
    if (const auto delegate = delegate_.lock()) delegate->requestTrackerDidReplace(*this, replaced);
  }
  requestID_ = requestID;
  startTime_ = platform::Clock::shared()->now();
  if (timeout_ > 0) {
    timer_ = plx_scheduledTimerWithTimeInterval(timeout_.load(), weak_from_this(),
                                                &PLXRequestTracker::timerDidFire, false);
    plx_setTolerance(*timer_, kTimeoutTolerance);
  }
}

bool PLXRequestTracker::clear() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isTracking()) return false;
  goIdle();
  return true;
}

bool PLXRequestTracker::clearIfTracking(std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // An idle tracker stores 0, so 0 would otherwise count as a match.
  if (requestID == kInvalidRequestID || requestID != requestID_) return false;
  return clear();
}

void PLXRequestTracker::timerDidFire(platform::Timer& /*timer*/) {
  const std::int32_t timedOut = requestID_;
  goIdle();
  if (const auto delegate = delegate_.lock()) delegate->requestTrackerDidTimeOut(*this, timedOut);
}

void PLXRequestTracker::goIdle() {
  requestID_ = kInvalidRequestID;
  startTime_ = 0;
  // A timer fires only while held, so dropping it keeps a finished request from timing out later.
  timer_.reset();
}
