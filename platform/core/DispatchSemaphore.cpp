/*
 * Keeps a count of free units under a mutex; waiters sleep until it is positive and take one, and
 * each signal adds one.
 */
#include "platform/core/DispatchSemaphore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/core/Assert.h"

namespace platform {

struct DispatchSemaphore::State {
  explicit State(long initialCount) : count(initialCount) {}

  std::mutex mutex;
  std::condition_variable released;
  long count;
};

DispatchSemaphore::DispatchSemaphore(long initialCount)
    : state_(std::make_unique<State>(initialCount)) {
  PLATFORM_ASSERT(initialCount >= 0, "A semaphore cannot start below zero");
}

DispatchSemaphore::~DispatchSemaphore() = default;

bool DispatchSemaphore::wait(double timeoutSeconds) {
  std::unique_lock lock(state_->mutex);
  const auto available = [this] { return state_->count > 0; };
  // Negated so that NaN, like infinity, waits without limit; a negative time-out becomes 0 and
  // barely waits.
  if (!(timeoutSeconds < kForever)) {
    state_->released.wait(lock, available);
  } else if (!state_->released.wait_for(
                 lock, std::chrono::duration<double>(std::max(0.0, timeoutSeconds)), available)) {
    return false;
  }
  // The lock is still held since the check, so the count cannot drop below zero.
  --state_->count;
  return true;
}

void DispatchSemaphore::signal() {
  {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
  }
  // One unit can satisfy only one waiter.
  state_->released.notify_one();
}

}  // namespace platform
