/*
 * Runs a list of operations one after another on the main thread and reports the end through a
 * callback. execute() starts the first; each operation reports back to asyncOperation(), which
 * starts the next one or ends the queue with the error. The callback may release the queue, so
 * methods that lead to it hold a reference of their own. cancel() ends the run without calling the
 * callback and drops the list, so analytics events of a started queue must be collected before it.
 */
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"

#include "SetupLib/Source/ProfiledAsyncOperation.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"

namespace {

constexpr const char* kQueueMainThreadMessage =
    "SequentialAsyncOperationQueue must be used from the main thread";

void assertAllOperations(const SequentialAsyncOperationQueue::Operations& operations) {
  for (const auto& operation : operations)
    PLATFORM_ASSERT(operation != nullptr,
                    platform::format("Class %@ does not extend AsyncOperation", nullptr));
}

}  // namespace

std::shared_ptr<SequentialAsyncOperationQueue> SequentialAsyncOperationQueue::create(
    Operations operations, DidEndCallback didEnd, std::any contextInfo) {
  return std::make_shared<SequentialAsyncOperationQueue>(
      platform::PassKey<SequentialAsyncOperationQueue>(), std::move(operations), std::move(didEnd),
      std::move(contextInfo));
}

SequentialAsyncOperationQueue::SequentialAsyncOperationQueue(
    platform::PassKey<SequentialAsyncOperationQueue>, Operations operations, DidEndCallback didEnd,
    std::any contextInfo)
    : didEnd_(std::move(didEnd)), contextInfo_(std::move(contextInfo)) {
  assertAllOperations(operations);
  operations_ = std::move(operations);
}

// No list at all is allowed and runs like an empty one: the queue ends at once, successfully.
void SequentialAsyncOperationQueue::setOperations(std::optional<Operations> operations) {
  if (operations) assertAllOperations(*operations);
  operations_ = std::move(operations);
}

void SequentialAsyncOperationQueue::execute() {
  PLATFORM_ASSERT_MAIN_THREAD(kQueueMainThreadMessage);
  // A queue runs at most once; after an end or a cancel a new one is needed.
  if (didStartExecution_ || cancelled_) return;
  // An empty list ends inside this call, and the end method may release the queue.
  const auto keepAlive = weak_from_this().lock();
  didStartExecution_ = true;
  executeOperationAtIndex(0);
}

void SequentialAsyncOperationQueue::executeOperationAtIndex(size_t index) {
  PLATFORM_ASSERT_MAIN_THREAD(kQueueMainThreadMessage);
  if (cancelled_) return;
  // Operations advance strictly by one: after index 2 only 3 is accepted.
  PLATFORM_ASSERT(index == 0 || index == currentOperationIndex_ + 1,
                  "Executing operations out of order");
  if (!operations_ || index >= operations_->size()) {
    notifyQueueDidFinishWithError(std::nullopt);
    return;
  }
  // Set before start(), because an operation that finishes inside start() reaches asyncOperation()
  // at once, which adds one to this index.
  currentOperationIndex_ = index;
  // A copy of the pointer, so the operation outlives a change of the list made while it starts.
  const auto operation = (*operations_)[index];
  operation->setDelegate(weak_from_this());
  operation->start();
}

void SequentialAsyncOperationQueue::asyncOperation(AsyncOperation& operation,
                                                   const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT_MAIN_THREAD(kQueueMainThreadMessage);
  // The end method may release the queue.
  const auto keepAlive = shared_from_this();
  // A failed optional operation does not stop the queue, and its error is not passed on.
  if (operation.isSuccessful() || operation.isOptional())
    executeOperationAtIndex(currentOperationIndex_ + 1);
  else
    notifyQueueDidFinishWithError(error);
}

void SequentialAsyncOperationQueue::notifyQueueDidFinishWithError(
    const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT_MAIN_THREAD(kQueueMainThreadMessage);
  const auto keepAlive = weak_from_this().lock();
  successful_ = !error.has_value();
  if (didEnd_) didEnd_(*this, error, contextInfo_);
}

void SequentialAsyncOperationQueue::cancel() {
  PLATFORM_ASSERT_MAIN_THREAD(kQueueMainThreadMessage);
  if (cancelled_) return;
  // Set before the operations are cancelled, so a nested cancel() returns early and no further
  // operation starts.
  cancelled_ = true;
  if (!didStartExecution_) return;
  const auto keepAlive = weak_from_this().lock();
  if (operations_) {
    // Cancelling may run code that touches the list, so walk a copy.
    const Operations operations = *operations_;
    // Earlier operations have already ended. With four operations and index 1 current, 1, 2 and 3
    // are cancelled.
    for (size_t i = currentOperationIndex_; i < operations.size(); ++i) {
      // Detached first, so that cancelling an operation does not report back into this queue.
      operations[i]->setDelegate({});
      operations[i]->cancel();
    }
  }
  operations_.reset();
}

std::vector<plxl::PLXLEvent> SequentialAsyncOperationQueue::analyticsEventsInContext(
    int32_t context) const {
  std::vector<plxl::PLXLEvent> events;
  if (!operations_) return events;
  for (const auto& operation : *operations_) {
    const auto profiled = std::dynamic_pointer_cast<ProfiledAsyncOperation>(operation);
    // Operations the queue has not reached, and those that are not profiled, add no events.
    if (!profiled || !profiled->isStarted()) continue;
    if (auto own = profiled->analyticsEventsInContext(context))
      events.insert(events.end(), own->begin(), own->end());
  }
  return events;
}
