#include "platform/core/Timer.h"

#include <cmath>
#include <utility>

#include "internal/TimedTask.h"

namespace platform {

// The loop's entry for the next fire. It reaches the timer weakly, so the loop keeps no timer
// alive, and needs no function object of its own.
struct Timer::FireTask final : detail::TimedTask {
  explicit FireTask(std::weak_ptr<Timer> timer) : timer(std::move(timer)) {}

  void run() override {
    if (const auto self = timer.lock()) self->onFire();
  }
  void release() override { timer.reset(); }

  std::weak_ptr<Timer> timer;
};

Timer::Timer(PassKey<Timer>, RunLoop& loop, double interval, bool repeats, Callback callback)
    : loop_(loop),
      // A repeating timer of no interval would spin; like the platform, use a tiny one.
      interval_(repeats && !(interval > 0) ? 0.0001 : std::max(0.0, interval)),
      repeats_(repeats),
      callback_(std::move(callback)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback) {
  return scheduled(RunLoop::current(), interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduled(RunLoop& loop, double interval, bool repeats,
                                        Callback callback) {
  auto timer =
      std::make_shared<Timer>(PassKey<Timer>(), loop, interval, repeats, std::move(callback));
  timer->fireDate_ = RunLoop::now() + timer->interval_;
  timer->arm();
  return timer;
}

void Timer::arm() {
  pending_ = loop_.postAt(fireDate_, std::make_shared<FireTask>(weak_from_this()));
}

void Timer::onFire() {
  if (!valid_) return;
  if (repeats_) {
    const double now = RunLoop::now();
    const double missed = std::floor((now - fireDate_) / interval_);
    fireDate_ += interval_ * (std::max(0.0, missed) + 1);
    arm();
  }
  fire();
}

void Timer::fire() {
  if (!valid_) return;
  // The callback may invalidate and drop the timer: the timer stays alive for the call, and
  // a callback that invalidates its own timer is released once it returns.
  const auto keepAlive = shared_from_this();
  if (!repeats_) {
    const auto callback = std::exchange(callback_, nullptr);
    invalidate();
    callback(*this);
    return;
  }
  ++firing_;
  callback_(*this);
  if (--firing_ == 0 && !valid_) callback_ = nullptr;
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  // What the callback captured is released now, not when the timer object goes. Releasing it
  // may drop the last reference to this timer (its owner was captured): touch no member after.
  pending_.cancel();
  if (firing_ > 0) return;  // fire() lets go of it once the callback returns
  const Callback callback = std::exchange(callback_, nullptr);
}

}  // namespace platform
