#include "internal/UrlLoadingThread.h"

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/ThreadStart.h"

namespace platform {

// Stops the thread as the main thread's thread_local objects go, before the atexit handlers
// (among them the TLS library's, after which a thread ending can no longer free its state).
struct UrlLoadingExitGuard {
  UrlLoadingExitGuard() = default;
  UrlLoadingExitGuard(const UrlLoadingExitGuard&) = delete;
  UrlLoadingExitGuard& operator=(const UrlLoadingExitGuard&) = delete;
  ~UrlLoadingExitGuard() { UrlLoadingThread::shared().stop(); }
};

namespace {
thread_local UrlLoadingExitGuard exitGuard;
// Static initialisation runs on the main thread: this makes the main thread's guard.
[[maybe_unused]] const UrlLoadingExitGuard* const mainThreadGuard = &exitGuard;
}  // namespace

struct UrlLoadingThread::State {
  std::mutex mutex;
  std::thread thread;
  RunLoop* loop = nullptr;  // lives as long as the thread
  bool stopped = false;

  void start() {  // mutex held
    std::promise<RunLoop*> started;
    auto published = started.get_future();
    thread = startThread("url.loading", [&started] {
      RunLoop& own = RunLoop::current();
      started.set_value(&own);
      own.run();
    });
    loop = published.get();
  }
};

UrlLoadingThread::UrlLoadingThread() : state_(std::make_unique<State>()) {}

UrlLoadingThread::~UrlLoadingThread() = default;

UrlLoadingThread& UrlLoadingThread::shared() {
  // Never destroyed: connections released during exit may still post here.
  static UrlLoadingThread* instance = [] {
    auto* made = new UrlLoadingThread();
    std::atexit([] { shared().stop(); });
    return made;
  }();
  return *instance;
}

bool UrlLoadingThread::post(RunLoop::Task task) {
  std::unique_lock lock(state_->mutex);
  if (state_->stopped) {
    lock.unlock();
    task = nullptr;  // what it holds is released outside the lock
    return false;
  }
  if (!state_->loop) state_->start();
  state_->loop->post(std::move(task));
  return true;
}

bool UrlLoadingThread::isCurrent() const {
  std::lock_guard lock(state_->mutex);
  return state_->thread.get_id() == std::this_thread::get_id();
}

void UrlLoadingThread::stop() {
  {
    std::lock_guard lock(state_->mutex);
    if (std::exchange(state_->stopped, true) || !state_->loop) return;
    state_->loop->stop();
  }
  // The loop, its transfers and what they hold go with the thread.
  if (state_->thread.joinable() && state_->thread.get_id() != std::this_thread::get_id())
    state_->thread.join();
}

}  // namespace platform
