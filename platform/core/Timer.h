#pragma once

#include <functional>
#include <memory>

#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"

namespace platform {

// A one-shot or repeating timer on a run loop. The timer fires only while someone holds it: the
// loop keeps no timer alive, so an owner that lets its timer go stops it, with no invalidate()
// needed. A one-shot timer invalidates itself after firing; a repeating timer that fell behind
// skips the missed fires.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;

  // Schedules on the calling thread's run loop.
  [[nodiscard]] static std::shared_ptr<Timer> scheduled(double interval, bool repeats,
                                                        Callback callback);
  [[nodiscard]] static std::shared_ptr<Timer> scheduled(RunLoop& loop, double interval,
                                                        bool repeats, Callback callback);

  // A timer that holds its target weakly: once the target is gone the timer invalidates itself
  // instead of firing.
  template <class T>
  [[nodiscard]] static std::shared_ptr<Timer> scheduledWeak(double interval,
                                                            const std::weak_ptr<T>& target,
                                                            void (T::*method)(Timer&),
                                                            bool repeats) {
    return scheduled(interval, repeats, [target, method](Timer& timer) {
      if (auto strong = target.lock())
        ((*strong).*method)(timer);
      else
        timer.invalidate();
    });
  }

  Timer(PassKey<Timer>, RunLoop& loop, double interval, bool repeats, Callback callback);

  void invalidate();
  bool isValid() const { return valid_; }
  // Fires now without changing the schedule; a one-shot timer is then invalidated.
  void fire();

  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  // The uptime (RunLoop::now scale) of the next fire.
  double fireDate() const { return fireDate_; }
  // Accepted and kept; the loop fires on time regardless.
  void setTolerance(double tolerance) { tolerance_ = tolerance; }
  double tolerance() const { return tolerance_; }

 private:
  struct FireTask;
  void arm();
  void onFire();

  RunLoop& loop_;
  double interval_;
  bool repeats_;
  Callback callback_;
  bool valid_ = true;
  int firing_ = 0;  // nested calls of a repeating timer's callback under way
  double fireDate_ = 0;
  double tolerance_ = 0;
  TaskHandle pending_;  // holds the timer weakly; destroyed with the timer, it cancels the fire
};

}  // namespace platform
