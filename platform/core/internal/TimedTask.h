#pragma once

#include <atomic>
#include <memory>

#include "platform/core/RunLoop.h"

namespace platform::detail {

// A delayed task, shared by the loop's schedule and the TaskHandle that owns it. Subclasses say
// what runs: a posted function, or a timer's fire, which reaches its timer weakly without a
// function object of its own.
struct TimedTask {
  enum Stage { kPending, kStarted, kCancelled };

  virtual ~TimedTask() = default;
  // Called once, on the loop, by whoever claimed kStarted.
  virtual void run() = 0;
  // Lets go of what the task captured, once it is cancelled.
  virtual void release() = 0;

  // Whoever moves the task off pending (the loop starting it, or cancel) owns it from then on.
  bool claim(Stage next) {
    int expected = kPending;
    return stage.compare_exchange_strong(expected, next);
  }

  std::atomic<int> stage{kPending};
  // Told of a cancel, to let go of cancelled entries. Held strongly (a weak reference costs a
  // lock per cancel); the loop's schedule lets go of its tasks when the loop ends.
  std::shared_ptr<RunLoop::State> loop;
};

}  // namespace platform::detail
