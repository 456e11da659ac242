#pragma once

#include <memory>

#include "platform/core/Timer.h"

// A timer's target that holds the real target weakly and forwards each firing to one of its
// methods; once the real target is gone, the timer is invalidated instead.
template <class T>
class PLXWeakTimerTarget {
 public:
  using Selector = void (T::*)(platform::Timer&);

  PLXWeakTimerTarget(std::weak_ptr<T> target, Selector selector)
      : target_(std::move(target)), selector_(selector) {}

  std::shared_ptr<T> target() const { return target_.lock(); }
  Selector selector() const { return selector_; }

  void timerDidFire(platform::Timer& timer) const {
    if (const auto target = target_.lock())
      ((*target).*selector_)(timer);
    else
      timer.invalidate();
  }

 private:
  std::weak_ptr<T> target_;
  Selector selector_;
};
