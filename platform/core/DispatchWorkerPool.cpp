#include "internal/DispatchWorkerPool.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/Assert.h"

namespace platform {
namespace {
constexpr int kMaxThreads = 64;
}  // namespace

struct DispatchWorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::array<std::deque<Task>, kLevels> levels;
  int threads = 0;
  int idle = 0;     // waiting threads not yet signalled
  int signals = 0;  // signals not yet taken by a waiting thread

  bool takeNext(Task& task) {  // mutex held
    for (auto& level : levels) {
      if (level.empty()) continue;
      task = std::move(level.front());
      level.pop_front();
      return true;
    }
    return false;
  }

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      Task task;
      if (!takeNext(task)) {
        ++idle;
        wake.wait(lock, [this] { return signals > 0; });
        --signals;
        continue;
      }
      lock.unlock();
      task();
      task = nullptr;  // release captures before taking the lock again
      lock.lock();
    }
  }
};

DispatchWorkerPool::DispatchWorkerPool() : state_(std::make_shared<State>()) {}

DispatchWorkerPool& DispatchWorkerPool::shared() {
  // The threads keep the state alive, so they never outlive what they wait on.
  static DispatchWorkerPool pool;
  return pool;
}

void DispatchWorkerPool::post(int level, Task task) {
  PLATFORM_ASSERT(level >= 0 && level < kLevels, "Unknown dispatch priority level");
  bool spawn = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->levels[level].push_back(std::move(task));
    if (state_->idle > 0) {
      --state_->idle;
      ++state_->signals;
    } else if (state_->threads < kMaxThreads) {
      ++state_->threads;
      spawn = true;
    }
  }
  if (spawn)
    spawnWorker();
  else
    state_->wake.notify_one();
}

void DispatchWorkerPool::spawnWorker() {
  std::thread([state = state_] { state->work(); }).detach();
}

}  // namespace platform
