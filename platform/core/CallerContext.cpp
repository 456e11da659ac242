/*
 * Captures where a caller runs and later delivers a task back to it. current() sets exactly one of
 * queue_ and loop_, and isCurrent() and post() choose by whether queue_ is set.
 */
#include "platform/core/CallerContext.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

namespace platform {

CallerContext::CallerContext(std::shared_ptr<DispatchQueue> queue, RunLoop* loop)
    : queue_(std::move(queue)), loop_(loop) {}

CallerContext CallerContext::current() {
  // The main thread counts as running the main queue, so a run loop is kept only for other threads
  // outside queue work.
  if (auto queue = DispatchQueue::queueOfCaller()) return CallerContext(std::move(queue), nullptr);
  return CallerContext(nullptr, &RunLoop::current());
}

bool CallerContext::isCurrent() const {
  return queue_ ? queue_->isCurrent() : loop_->isCurrent();
}

void CallerContext::post(Task task) const {
  if (queue_)
    queue_->async(std::move(task));
  else
    loop_->post(std::move(task));
}

void CallerContext::answer(const std::optional<CallerContext>& caller,
                           const std::shared_ptr<DispatchQueue>& preferred, Task task) {
  if (!caller || caller->isCurrent())
    task();
  else if (preferred)
    preferred->async(std::move(task));
  else
    caller->post(std::move(task));
}

}  // namespace platform
