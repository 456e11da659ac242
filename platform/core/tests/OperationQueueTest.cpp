/*
 * Checks a queue that runs operations on other threads: the order under a limit of one, and what
 * cancelling does to a running and to a waiting operation. Tests end with a wait for the queue,
 * after which results can be read without a lock.
 */
#include "platform/core/OperationQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Turns a plain function into an operation by calling it from main.
class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void()> work) : work_(std::move(work)) {}

 protected:
  void main() override { work_(); }

 private:
  std::function<void()> work_;
};

TEST(OperationQueueTest, OneAtATimeRunsInTheOrderAdded) {
  OperationQueue queue;
  // The limit is what makes the order certain; with several running at once the numbers could be
  // added in any order.
  queue.setMaxConcurrentOperationCount(1);
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::shared_ptr<Operation>> operations;
  for (int i = 0; i < 5; ++i) {
    operations.push_back(std::make_shared<BlockOperation>([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
    }));
    queue.addOperation(operations.back());
  }
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(queue.operationCount(), 0u);
  for (const auto& operation : operations) EXPECT_TRUE(operation->isFinished());
}

TEST(OperationQueueTest, CancelledWaitingOperationsFinishWithoutRunning) {
  OperationQueue queue;
  queue.setMaxConcurrentOperationCount(1);
  std::promise<void> started;
  std::promise<void> release;
  // The future is shared because a std::function needs a callable that can be copied, and a plain
  // future cannot be.
  auto released = release.get_future().share();
  std::atomic<int> ran{0};
  queue.addOperation(std::make_shared<BlockOperation>([&, released] {
    started.set_value();
    released.wait();
    ++ran;
  }));
  // Cancelling before the first operation has begun could stop it too. After this wait, one is
  // running and the other can only be waiting.
  started.get_future().wait();
  const auto waiting = std::make_shared<BlockOperation>([&] { ++ran; });
  queue.addOperation(waiting);
  EXPECT_EQ(queue.operationCount(), 2u);
  queue.cancelAllOperations();
  release.set_value();
  queue.waitUntilAllOperationsAreFinished();
  // The running operation was cancelled as well but still ran to its end, so the count is 1.
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(waiting->isCancelled());
  EXPECT_TRUE(waiting->isFinished());
}

}  // namespace
}  // namespace platform
