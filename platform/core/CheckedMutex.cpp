/*
 * Wraps a std::mutex and records the owning thread in holder_, which is written only while the
 * mutex is held.
 */
#include "platform/core/CheckedMutex.h"

#include "platform/core/Assert.h"

namespace platform {

void CheckedMutex::lock() {
  PLATFORM_ASSERT(!isHeldByCurrentThread(), "The lock is already held by this thread");
  mutex_.lock();
  holder_ = std::this_thread::get_id();
}

bool CheckedMutex::try_lock() {
  if (isHeldByCurrentThread() || !mutex_.try_lock()) return false;
  holder_ = std::this_thread::get_id();
  return true;
}

void CheckedMutex::unlock() {
  PLATFORM_ASSERT(isHeldByCurrentThread(), "The lock is not held by this thread");
  // Cleared before the mutex is released; afterwards the store could wipe out the next holder's
  // id.
  holder_ = std::thread::id();
  mutex_.unlock();
}

}  // namespace platform
