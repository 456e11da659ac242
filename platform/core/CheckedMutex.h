#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

// A plain (non-recursive) mutex that knows which thread holds it, so that code can assert the
// locking rule it relies on: helpers that expect the lock held, and call-outs to other code
// that must run without it. Locking it again on the holding thread is a programming error
// reported at once rather than a deadlock. Use it with std::lock_guard or std::unique_lock.
class CheckedMutex {
 public:
  CheckedMutex() = default;
  CheckedMutex(const CheckedMutex&) = delete;
  CheckedMutex& operator=(const CheckedMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

  bool isHeldByCurrentThread() const { return holder_.load() == std::this_thread::get_id(); }

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> holder_{};
};

}  // namespace platform
