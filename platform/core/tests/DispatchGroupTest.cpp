/*
 * Checks that a group notifies and stops waiting only once its members have left, and that a
 * semaphore counts its signals. Tasks run on real worker threads, so semaphores order the steps
 * and timeouts bound most waits; notifications for the main queue arrive only when the test runs
 * the main loop.
 */
#include "platform/core/DispatchGroup.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/CoreTestSupport.h"

namespace {

using platform::DispatchGroup;
using platform::DispatchQueue;
using platform::DispatchSemaphore;
using platform::RunLoop;

using platform::coretest::kRealTimeout;

TEST(DispatchGroupTest, NotifyRunsOnItsQueueAfterEveryMemberLeft) {
  DispatchGroup group;
  std::atomic<int> done{0};
  bool notifiedOnMain = false;
  int seenAtNotify = -1;
  DispatchSemaphore gate(0), finished(0);
  for (int i = 0; i < 4; ++i) {
    group.async(DispatchQueue::global(), [&] {
      gate.wait(kRealTimeout);
      ++done;
      finished.signal();
    });
  }
  // A member entered by hand keeps the group occupied after the four tasks finish, so the
  // notification cannot come early.
  group.enter();
  group.notify(DispatchQueue::main(), [&] {
    notifiedOnMain = platform::isMainThread();
    seenAtNotify = done;
  });
  for (int i = 0; i < 4; ++i) gate.signal();
  // Each task signals after raising the count, so four waits mean that done is 4.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(finished.wait(kRealTimeout));
  // Runs whatever the main loop has ready, so a notification posted too early would show in
  // seenAtNotify.
  while (RunLoop::main().runReady()) {
  }
  EXPECT_EQ(seenAtNotify, -1);  // the manual member is still in
  group.leave();
  EXPECT_TRUE(group.wait(kRealTimeout));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return seenAtNotify >= 0; }, kRealTimeout));
  EXPECT_TRUE(notifiedOnMain);
  EXPECT_EQ(seenAtNotify, 4);
}

TEST(DispatchGroupTest, WaitTimesOutWhileAMemberStays) {
  DispatchGroup group;
  EXPECT_TRUE(group.wait(0));
  group.enter();
  EXPECT_FALSE(group.wait(0.01));
  group.leave();
  EXPECT_TRUE(group.wait(0));

  bool notified = false;
  group.notify(DispatchQueue::main(), [&] { notified = true; });  // empty: posted at once
  while (RunLoop::main().runReady()) {
  }
  EXPECT_TRUE(notified);
}

TEST(DispatchGroupDeathTest, UnbalancedLeaveIsAProgrammingError) {
  DispatchGroup group;
  EXPECT_DEATH(group.leave(), "Unbalanced call to DispatchGroup::leave");
}

TEST(DispatchSemaphoreTest, CountsAcrossThreads) {
  // The count goes from 1 to 0 and the next wait times out; two signals then allow exactly two
  // more waits.
  DispatchSemaphore semaphore(1);
  EXPECT_TRUE(semaphore.wait(0));
  EXPECT_FALSE(semaphore.wait(0.01));
  semaphore.signal();
  semaphore.signal();
  EXPECT_TRUE(semaphore.wait(0));
  EXPECT_TRUE(semaphore.wait(0));
  EXPECT_FALSE(semaphore.wait(0));

  DispatchSemaphore ready(0);
  DispatchQueue::global()->async([&] { ready.signal(); });
  EXPECT_TRUE(ready.wait());
}

}  // namespace
