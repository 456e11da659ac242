#include "internal/DispatchWorkerPool.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/DispatchReactor.h"
#include "platform/core/Assert.h"
#include "platform/core/ThreadStart.h"

namespace platform {

// exit() runs the exiting thread's thread_local destructors before the atexit handlers and the
// static destructors. The main thread's guard stops the reactor and the pool there, while the
// libraries their threads used are still set up: OpenSSL frees a thread's own state when the
// thread ends, and no longer once its exit handler has run. An exit from another thread stops
// them from the atexit handlers registered when they were made.
namespace {
std::atomic<bool> mainThreadExiting = false;
}  // namespace

bool isMainThreadExiting() {
  return mainThreadExiting.load(std::memory_order_acquire);
}

struct DispatchExitGuard {
  DispatchExitGuard() = default;
  DispatchExitGuard(const DispatchExitGuard&) = delete;
  DispatchExitGuard& operator=(const DispatchExitGuard&) = delete;
  ~DispatchExitGuard() {
    if (isMainThread()) mainThreadExiting.store(true, std::memory_order_release);
    DispatchReactor::shared().stop();
    DispatchWorkerPool::shared().stop();
  }
};

namespace {

constexpr int kMaxWorkerThreads = 64;

thread_local bool onWorkerThread = false;
thread_local DispatchExitGuard exitGuard;
// Static initialisation runs on the main thread: this makes the main thread's guard.
[[maybe_unused]] const DispatchExitGuard* const mainThreadGuard = &exitGuard;

}  // namespace

struct DispatchWorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::array<std::deque<Task>, kLevels> levels;
  std::vector<std::thread> threads;
  int idle = 0;     // waiting threads not yet signalled
  int signals = 0;  // signals not yet taken by a waiting thread
  bool stopped = false;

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
    onWorkerThread = true;
    std::unique_lock lock(mutex);
    while (!stopped) {
      Task task;
      if (!takeNext(task)) {
        ++idle;
        wake.wait(lock, [this] { return signals > 0 || stopped; });
        if (signals > 0) --signals;
        continue;
      }
      lock.unlock();
      task();
      task = nullptr;  // release captures before taking the lock again
      lock.lock();
    }
  }
};

DispatchWorkerPool::DispatchWorkerPool() : state_(std::make_unique<State>()) {}

DispatchWorkerPool::~DispatchWorkerPool() = default;

DispatchWorkerPool& DispatchWorkerPool::shared() {
  // Never destroyed: queues released during exit may still post here, and find it stopped.
  static DispatchWorkerPool* pool = [] {
    auto* made = new DispatchWorkerPool();
    std::atexit([] { shared().stop(); });
    return made;
  }();
  return *pool;
}

bool DispatchWorkerPool::isWorkerThread() {
  return onWorkerThread;
}

bool DispatchWorkerPool::post(int level, Task task) {
  PLATFORM_ASSERT(level >= 0 && level < kLevels, "Unknown dispatch priority level");
  std::unique_lock lock(state_->mutex);
  if (state_->stopped) {
    lock.unlock();
    task = nullptr;  // what it holds is released outside the lock
    return false;
  }
  state_->levels[level].push_back(std::move(task));
  if (state_->idle > 0) {
    --state_->idle;
    ++state_->signals;
    lock.unlock();
    state_->wake.notify_one();
  } else if (static_cast<int>(state_->threads.size()) < kMaxWorkerThreads) {
    state_->threads.push_back(
        startThread("dispatch.worker", [state = state_.get()] { state->work(); }));
  }
  return true;
}

bool DispatchWorkerPool::postFromWorker(int level, Task task) {
  if (!onWorkerThread) return post(level, std::move(task));
  PLATFORM_ASSERT(level >= 0 && level < kLevels, "Unknown dispatch priority level");
  std::unique_lock lock(state_->mutex);
  if (state_->stopped) {
    lock.unlock();
    task = nullptr;
    return false;
  }
  state_->levels[level].push_back(std::move(task));
  return true;
}

void DispatchWorkerPool::stop() {
  std::array<std::deque<Task>, kLevels> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    dropped.swap(state_->levels);
  }
  state_->wake.notify_all();
  // No thread is added once stopped. exit() called from a task of this pool cannot wait for its
  // own thread; that one ends with the process.
  for (auto& thread : state_->threads)
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  // Releasing dropped work may release queues that post more; that is dropped on arrival.
  for (auto& level : dropped) level.clear();
}

}  // namespace platform
