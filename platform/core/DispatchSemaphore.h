#pragma once

#include <limits>
#include <memory>

namespace platform {

// A counting semaphore. wait() blocks the calling thread, so its time-out is measured in real
// time, not on the shared clock.
class DispatchSemaphore {
 public:
  static constexpr double kForever = std::numeric_limits<double>::infinity();

  explicit DispatchSemaphore(long initialCount);
  ~DispatchSemaphore();
  DispatchSemaphore(const DispatchSemaphore&) = delete;
  DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;

  // Takes one unit; false when none became free within the time-out.
  bool wait(double timeoutSeconds = kForever);
  void signal();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
