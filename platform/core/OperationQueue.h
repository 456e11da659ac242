#pragma once

#include <cstddef>
#include <memory>

#include "platform/core/Operation.h"

namespace platform {

// Runs operations on the global dispatch queue's workers, in the order added, at most
// maxConcurrentOperationCount at a time (no limit by default). The queue keeps each operation
// until it finished; operations still queued when the queue goes away run all the same.
// Any thread.
class OperationQueue {
 public:
  static constexpr int kDefaultMaxConcurrentOperationCount = -1;

  OperationQueue();
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(std::shared_ptr<Operation> operation);
  // Operations not yet finished, waiting ones included.
  std::size_t operationCount() const;
  int maxConcurrentOperationCount() const;
  void setMaxConcurrentOperationCount(int count);
  // Waiting operations are then skipped: they finish without running.
  void cancelAllOperations();
  // Blocks the calling thread (never the main thread while the operations need it).
  void waitUntilAllOperationsAreFinished();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
