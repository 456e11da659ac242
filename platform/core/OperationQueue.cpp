/*
 * Moves operations from a waiting list to a running list and hands them to the global dispatch
 * queue while the limit leaves room. Adding an operation, changing the limit and finishing an
 * operation each trigger that step under one mutex. Each dispatched block holds the shared state,
 * so the work goes on after the queue object is gone.
 */
#include "platform/core/OperationQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/core/DispatchQueue.h"

namespace platform {

struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
  mutable std::mutex mutex;
  std::condition_variable finished;
  std::deque<std::shared_ptr<Operation>> waiting;
  std::deque<std::shared_ptr<Operation>> running;
  int maxConcurrent = kDefaultMaxConcurrentOperationCount;

  // Starts waiting operations while there is room; called with the mutex held.
  void startWhatFits() {
    // With a limit of 2 and one running, one more starts and the loop stops. A limit of 0 starts
    // nothing; a negative one lets everything through.
    while (!waiting.empty() &&
           (maxConcurrent < 0 || running.size() < static_cast<std::size_t>(maxConcurrent))) {
      auto operation = std::move(waiting.front());
      waiting.pop_front();
      running.push_back(operation);
      // The mutex is held here, so the block must run later and not inside async(): didFinish()
      // locks the same mutex.
      DispatchQueue::global()->async([self = shared_from_this(), operation] {
        operation->start();
        self->didFinish(operation);
      });
    }
  }

  void didFinish(const std::shared_ptr<Operation>& operation) {
    std::lock_guard lock(mutex);
    // The slot must be freed before startWhatFits(), which counts running.size().
    std::erase(running, operation);
    startWhatFits();
    finished.notify_all();
  }
};

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue() = default;

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  if (!operation) return;
  std::lock_guard lock(state_->mutex);
  state_->waiting.push_back(std::move(operation));
  state_->startWhatFits();
}

std::size_t OperationQueue::operationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->waiting.size() + state_->running.size();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  std::lock_guard lock(state_->mutex);
  state_->maxConcurrent = count;
  // A higher limit takes effect at once; a lower one interrupts nothing and only holds back new
  // starts.
  state_->startWhatFits();
}

void OperationQueue::cancelAllOperations() {
  std::lock_guard lock(state_->mutex);
  // Cancelled operations stay in their lists, and in operationCount(), until a worker has taken
  // them through start().
  for (const auto& operation : state_->waiting) operation->cancel();
  for (const auto& operation : state_->running) operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(state_->mutex);
  state_->finished.wait(lock, [&] { return state_->waiting.empty() && state_->running.empty(); });
}

}  // namespace platform
