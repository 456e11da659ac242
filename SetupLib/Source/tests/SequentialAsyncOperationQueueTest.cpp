/*
 * Drives SequentialAsyncOperationQueue with ManualOperation objects whose length is fixed, so that
 * simulated time decides which of them has started or ended. A test builds its operations through
 * the fixture, lets a QueueOwner create the queue, calls execute() and then moves the main run
 * loop on. The owner records what its end method receives, and the tests read that record together
 * with the operations' start counts and cancel flags. The last tests do without an owner and cover
 * a null delegate and misuse.
 */
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "SetupLib/Source/tests/TestOperations.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace {

// Both errors share a domain and differ in code, so comparing codes is enough to tell which
// operation's failure was reported.
const platform::Error kFailure("TestDomain", 1);
const platform::Error kOtherFailure("TestDomain", 2);

// The owner of a queue, told through its end method.
class QueueOwner {
 public:
  // The context must hold exactly a std::string, or std::any_cast throws. That is why makeQueue
  // wraps "ctx" in std::string instead of passing the bare literal, which would be stored as a
  // const char*.
  void queueDidEnd(SequentialAsyncOperationQueue& queue,
                   const std::optional<platform::Error>& error, const std::any& context) {
    ++endCalls;
    endQueue = &queue;
    endError = error;
    endContext = std::any_cast<std::string>(context);
    // Comes last because it may release the last reference to the queue that is making this call.
    if (dropQueueOnEnd) queue_.reset();
  }

  // The caller passes the owner's own shared_ptr as self, because the class cannot produce one
  // from this. Only a weak_ptr goes to the queue: the owner already holds the queue strongly, and
  // a strong pointer back would keep both alive for good.
  std::shared_ptr<SequentialAsyncOperationQueue> makeQueue(
      SequentialAsyncOperationQueue::Operations operations,
      const std::shared_ptr<QueueOwner>& self) {
    queue_ = SequentialAsyncOperationQueue::create(std::move(operations),
                                                   std::weak_ptr<QueueOwner>(self),
                                                   &QueueOwner::queueDidEnd, std::string("ctx"));
    return queue_;
  }

  int endCalls = 0;
  // Kept for comparing identity only; it may dangle once the queue is gone.
  SequentialAsyncOperationQueue* endQueue = nullptr;
  std::optional<platform::Error> endError;
  std::string endContext;
  bool dropQueueOnEnd = false;

 private:
  std::shared_ptr<SequentialAsyncOperationQueue> queue_;
};

class SequentialAsyncOperationQueueTest : public ::testing::Test {
 protected:
  // Makes an operation that takes one simulated second. No result means success, an error means it
  // fails with that error when its second is over.
  std::shared_ptr<ManualOperation> operation(std::optional<platform::Error> result = std::nullopt,
                                             bool optional = false) {
    auto op = std::make_shared<ManualOperation>(1.0, std::move(result));
    op->setIsOptional(optional);
    return op;
  }

  // Declared before the owner, so it is in place before the owner exists and outlives it.
  platform::ScopedManualClock clock;
  std::shared_ptr<QueueOwner> owner = std::make_shared<QueueOwner>();
};

// The three operations end at 1, 2 and 3 s, so running for 3 s just reaches the end of the last
// one. The second one's failure neither stops the third nor shows up in the end error.
TEST_F(SequentialAsyncOperationQueueTest, AFailedOptionalOperationIsSkippedAndNotReported) {
  auto first = operation(), second = operation(kFailure, true), third = operation();
  auto queue = owner->makeQueue({first, second, third}, owner);
  queue->execute();
  EXPECT_EQ(first->startCount, 1);
  EXPECT_EQ(second->startCount, 0);
  platform::RunLoop::main().runFor(3.0);
  EXPECT_EQ(third->startCount, 1);
  EXPECT_EQ(owner->endCalls, 1);
  EXPECT_EQ(owner->endQueue, queue.get());
  EXPECT_EQ(owner->endError, std::nullopt);
  EXPECT_EQ(owner->endContext, "ctx");
  EXPECT_TRUE(queue->isSuccessful());
}

TEST_F(SequentialAsyncOperationQueueTest, TheFirstRequiredFailureEndsTheRunWithItsError) {
  auto first = operation(kFailure), second = operation(kOtherFailure);
  auto queue = owner->makeQueue({first, second}, owner);
  queue->execute();
  // A second execute() during the run must not start the first operation again, which the start
  // count of 1 below confirms.
  queue->execute();
  platform::RunLoop::main().runFor(5.0);
  EXPECT_EQ(first->startCount, 1);
  EXPECT_EQ(second->startCount, 0);
  EXPECT_EQ(owner->endCalls, 1);
  ASSERT_TRUE(owner->endError.has_value());
  EXPECT_EQ(owner->endError->code(), kFailure.code());
  EXPECT_FALSE(queue->isSuccessful());
}

TEST_F(SequentialAsyncOperationQueueTest, AnEmptyListEndsInsideExecuteEvenWhenTheOwnerLetsGo) {
  owner->dropQueueOnEnd = true;
  // Only a weak pointer is kept, which leaves the owner's queue_ as the sole lasting reference.
  std::weak_ptr<SequentialAsyncOperationQueue> weak = owner->makeQueue({}, owner);
  // The temporary from lock() keeps the queue alive until the end of this statement, although the
  // owner drops its reference inside the end call. After that nothing holds it, so the weak
  // pointer has expired.
  weak.lock()->execute();
  EXPECT_EQ(owner->endCalls, 1);
  EXPECT_TRUE(weak.expired());
}

// A cancel before the run makes the later execute() do nothing, yet it leaves the operations
// uncancelled and the list in place. Cancelling during a run, as in the next test, does the
// opposite on both counts.
TEST_F(SequentialAsyncOperationQueueTest, CancelBeforeExecuteKeepsTheListAndStartsNothing) {
  auto first = operation();
  auto queue = owner->makeQueue({first}, owner);
  queue->cancel();
  queue->execute();
  platform::RunLoop::main().runFor(2.0);
  EXPECT_EQ(first->startCount, 0);
  EXPECT_FALSE(first->isCancelled());
  EXPECT_EQ(owner->endCalls, 0);
  ASSERT_TRUE(queue->operations().has_value());
  EXPECT_EQ(queue->operations()->size(), 1u);
}

TEST_F(SequentialAsyncOperationQueueTest, CancelDuringARunCancelsTheRestAndDropsTheList) {
  auto first = operation(), second = operation(), third = operation();
  auto queue = owner->makeQueue({first, second, third}, owner);
  queue->execute();
  // At 1.5 s the first operation has ended, the second is halfway and the third has not started.
  // The cancel therefore reaches the last two, even the one that never ran, and no end call
  // follows.
  platform::RunLoop::main().runFor(1.5);
  ASSERT_EQ(second->startCount, 1);
  queue->cancel();
  platform::RunLoop::main().runFor(5.0);
  EXPECT_FALSE(first->isCancelled());
  EXPECT_TRUE(second->isCancelled());
  EXPECT_TRUE(third->isCancelled());
  EXPECT_EQ(third->startCount, 0);
  EXPECT_EQ(owner->endCalls, 0);
  EXPECT_FALSE(queue->operations().has_value());
}

TEST_F(SequentialAsyncOperationQueueTest, TheEndMethodIsSkippedOnceItsDelegateIsGone) {
  auto first = operation();
  auto queue = owner->makeQueue({first}, owner);
  // Shows that the reset below really destroys the owner, so the queue holds no strong reference
  // to it. The local queue pointer keeps the queue itself alive and able to finish.
  std::weak_ptr<QueueOwner> weakOwner = owner;
  owner.reset();
  queue->execute();
  platform::RunLoop::main().runFor(2.0);
  EXPECT_TRUE(weakOwner.expired());
  EXPECT_TRUE(queue->isSuccessful());
}

// Four operations give two events: silent runs but has no event type, and third has one but never
// starts because second, a required operation, fails. The 2 passed as context comes back as the
// event's value.
TEST_F(SequentialAsyncOperationQueueTest, EventsComeFromStartedOperationsInListOrder) {
  auto first = operation(), second = operation(kFailure), third = operation();
  auto silent = operation();
  first->eventType = plxl::AppDeviceSetupGetSorvikInfo;
  second->eventType = plxl::AppDeviceSetupConnectWifi;
  third->eventType = plxl::AppDeviceSetupSaveWifi;
  auto queue = owner->makeQueue({first, silent, second, third}, owner);
  queue->execute();
  platform::RunLoop::main().runFor(5.0);
  const auto events = queue->analyticsEventsInContext(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type(), plxl::AppDeviceSetupGetSorvikInfo);
  EXPECT_EQ(events[1].type(), plxl::AppDeviceSetupConnectWifi);
  EXPECT_EQ(events[1].value(), 2);
}

TEST_F(SequentialAsyncOperationQueueTest, ACallbackWithoutADelegateIsFine) {
  auto queue = SequentialAsyncOperationQueue::create({operation()}, nullptr);
  queue->execute();
  platform::RunLoop::main().runFor(2.0);
  EXPECT_TRUE(queue->isSuccessful());
}

TEST(SequentialAsyncOperationQueueDeathTest, MisuseStopsWithTheQueuesMessages) {
  // This style runs the test binary afresh for each death check instead of only forking, which
  // matters because the second check starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(SequentialAsyncOperationQueue::create({nullptr}, nullptr),
               "does not extend AsyncOperation");
  // The queue is created on the main thread and only execute() runs on another, so it is execute()
  // that has to notice the wrong thread.
  EXPECT_DEATH(
      {
        auto queue = SequentialAsyncOperationQueue::create({}, nullptr);
        std::thread([&] { queue->execute(); }).join();
      },
      "SequentialAsyncOperationQueue must be used from the main thread");
}

}  // namespace
