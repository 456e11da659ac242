/*
 * Counts unfinished members and, when the count falls to zero, wakes waiting threads and posts the
 * stored notifications to their queues. Count, condition variable and notifications sit in one
 * shared State guarded by its mutex. Each enter() needs one leave(); async() pairs them itself
 * around its task.
 */
#include "platform/core/DispatchGroup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"

namespace platform {

struct DispatchGroup::State {
  std::mutex mutex;
  std::condition_variable empty;
  long members = 0;
  std::vector<std::pair<std::shared_ptr<DispatchQueue>, Task>> notifications;

  void leave() {
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, Task>> due;
    {
      std::lock_guard lock(mutex);
      PLATFORM_ASSERT(members > 0, "Unbalanced call to DispatchGroup::leave");
      if (--members > 0) return;
      due.swap(notifications);
      empty.notify_all();
    }
    // Posted with the mutex free, so no queue code runs under the group's lock.
    for (auto& [queue, task] : due) queue->async(std::move(task));
  }
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

DispatchGroup::~DispatchGroup() = default;

void DispatchGroup::enter() {
  std::lock_guard lock(state_->mutex);
  ++state_->members;
}

void DispatchGroup::leave() {
  state_->leave();
}

void DispatchGroup::async(const std::shared_ptr<DispatchQueue>& queue, Task task) {
  // Entered before the task is queued; otherwise a wait() right after async() could find the group
  // empty.
  enter();
  // The task keeps the group's state, so the group object may go before its work is done.
  queue->async([state = state_, task = std::move(task)] {
    task();
    state->leave();
  });
}

void DispatchGroup::notify(const std::shared_ptr<DispatchQueue>& queue, Task task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->members > 0) {
      state_->notifications.emplace_back(queue, std::move(task));
      return;
    }
  }
  queue->async(std::move(task));
}

bool DispatchGroup::wait(double timeoutSeconds) {
  std::unique_lock lock(state_->mutex);
  const auto isEmpty = [this] { return state_->members == 0; };
  // Written as a negation so that NaN, like infinity, waits without limit.
  if (!(timeoutSeconds < kForever)) {
    state_->empty.wait(lock, isEmpty);
    return true;
  }
  // A negative time-out becomes zero, which checks the count without waiting for it to change.
  const auto timeout = std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
  return state_->empty.wait_for(lock, timeout, isEmpty);
}

}  // namespace platform
