#pragma once

#include <memory>
#include <mutex>

namespace platform {

// A process-wide instance that is made on first use (once, even when threads race) and may be
// replaced. A replaced instance is released outside the lock.
template <class T>
class SharedInstance {
 public:
  template <class Make>
  std::shared_ptr<T> get(Make make) {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = make();
    return instance_;
  }

  void set(std::shared_ptr<T> instance) {
    std::unique_lock lock(mutex_);
    instance_.swap(instance);
    lock.unlock();
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<T> instance_;
};

}  // namespace platform
