#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "SDK/Framework/Classes/PLXRequestTrackerDelegate.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Follows one outstanding request id and reports its time-out or its replacement. Driven from
// the main thread; the id, start time and time-out may be read from any thread.
class PLXRequestTracker : public std::enable_shared_from_this<PLXRequestTracker> {
 public:
  static constexpr std::int32_t kInvalidRequestID = 0;

  // timeout in seconds; 0 or less never times out.
  static std::shared_ptr<PLXRequestTracker> create(double timeout);
  PLXRequestTracker(platform::PassKey<PLXRequestTracker>, double timeout) : timeout_(timeout) {}
  PLXRequestTracker(const PLXRequestTracker&) = delete;
  PLXRequestTracker& operator=(const PLXRequestTracker&) = delete;

  double timeout() const { return timeout_; }
  void setTimeout(double timeout) { timeout_ = timeout; }
  std::int32_t requestID() const { return requestID_; }
  // Seconds since 1970 when tracking began; 0 when idle.
  double startTime() const { return startTime_; }
  std::shared_ptr<PLXRequestTrackerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<PLXRequestTrackerDelegate>& delegate) {
    delegate_ = delegate;
  }

  // Replaces (and reports) any tracked request, then tracks requestID.
  void track(std::int32_t requestID);
  // Whether a request was tracked; goes idle.
  bool clear();
  // Clears only when requestID is valid and the tracked one.
  bool clearIfTracking(std::int32_t requestID);
  bool isTracking() const { return requestID_ != kInvalidRequestID; }

 private:
  void timerDidFire(platform::Timer& timer);
  void goIdle();

  std::atomic<double> timeout_;
  std::atomic<std::int32_t> requestID_{kInvalidRequestID};
  std::atomic<double> startTime_{0};
  std::shared_ptr<platform::Timer> timer_;
  std::weak_ptr<PLXRequestTrackerDelegate> delegate_;
};
