/*
 * Checks that the mutex knows which thread holds it and that locking it again on that thread ends
 * the process.
 */
#include "platform/core/CheckedMutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using platform::CheckedMutex;

TEST(CheckedMutexTest, KnowsWhichThreadHoldsIt) {
  CheckedMutex mutex;
  EXPECT_FALSE(mutex.isHeldByCurrentThread());
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(mutex.isHeldByCurrentThread());
    // Both start as true, so the checks below pass only if the other thread really wrote false.
    bool heldElsewhere = true;
    bool lockedElsewhere = true;
    std::thread([&] {
      heldElsewhere = mutex.isHeldByCurrentThread();
      lockedElsewhere = mutex.try_lock();
    }).join();
    EXPECT_FALSE(heldElsewhere);
    EXPECT_FALSE(lockedElsewhere);
  }
  EXPECT_FALSE(mutex.isHeldByCurrentThread());
}

TEST(CheckedMutexDeathTest, LockingAgainOnTheHoldingThreadStops) {
  CheckedMutex mutex;
  std::lock_guard lock(mutex);
  // try_lock() merely reports failure where lock() stops the process.
  EXPECT_FALSE(mutex.try_lock());
  EXPECT_DEATH(mutex.lock(), "The lock is already held by this thread");
}

}  // namespace
