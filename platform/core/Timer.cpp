#include "platform/core/Timer.h"

#include <cmath>
#include <utility>

namespace platform {

struct Timer::Private {};

Timer::Timer(Private, RunLoop& loop, double interval, bool repeats, Callback callback)
    : loop_(loop),
      // A repeating timer of no interval would spin; like the platform, use a tiny one.
      interval_(repeats && !(interval > 0) ? 0.0001 : std::max(0.0, interval)),
      repeats_(repeats),
      callback_(std::move(callback)) {}

Timer::~Timer() {
  pending_.cancel();
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback) {
  return scheduled(RunLoop::current(), interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduled(RunLoop& loop, double interval, bool repeats,
                                        Callback callback) {
  auto timer = std::make_shared<Timer>(Private{}, loop, interval, repeats, std::move(callback));
  timer->fireDate_ = RunLoop::now() + timer->interval_;
  timer->arm();
  return timer;
}

void Timer::arm() {
  // The pending task owns the timer: a scheduled timer lives until it is invalidated.
  pending_ =
      loop_.postAfter(fireDate_ - RunLoop::now(), [self = shared_from_this()] { self->onFire(); });
}

void Timer::onFire() {
  if (!valid_) return;
  if (repeats_) {
    const double now = RunLoop::now();
    const double missed = std::floor((now - fireDate_) / interval_);
    fireDate_ += interval_ * (std::max(0.0, missed) + 1);
    arm();
  }
  auto keepAlive = shared_from_this();
  fire();
}

void Timer::fire() {
  if (!valid_) return;
  auto callback = callback_;  // the callback may invalidate and drop the timer
  if (!repeats_) invalidate();
  callback(*this);
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  // What the callback captured is released now, not when the timer object goes. Releasing it
  // or cancelling may drop the last reference to this timer: touch no member after them.
  const Callback callback = std::exchange(callback_, nullptr);
  const TaskHandle pending = std::exchange(pending_, TaskHandle());
  pending.cancel();
}

}  // namespace platform
