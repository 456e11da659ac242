#pragma once

#include <memory>

#include "SDK/Framework/Classes/PLXWeakTimerTarget.h"
#include "platform/core/Timer.h"

// A timer on the calling thread's run loop that never keeps target alive and stops itself at
// its first firing after target is gone. Like every timer, it fires only while it is held.
template <class T>
[[nodiscard]] std::shared_ptr<platform::Timer> plx_scheduledTimerWithTimeInterval(
    double interval, const std::weak_ptr<T>& weakTarget,
    typename PLXWeakTimerTarget<T>::Selector selector, bool repeats) {
  return platform::Timer::scheduled(interval, repeats,
                                    [forwarder = PLXWeakTimerTarget<T>(weakTarget, selector)](
                                        platform::Timer& timer) { forwarder.timerDidFire(timer); });
}

// Timers here always accept a tolerance.
inline void plx_setTolerance(platform::Timer& timer, double tolerance) {
  timer.setTolerance(tolerance);
}
