#pragma once

#include <functional>
#include <memory>

namespace platform {

// The threads behind the global concurrent queues and the serial queues. A thread is added
// whenever work arrives and no thread is idle (up to a limit), so blocking work (name look-ups,
// connect calls) does not hold up the rest. Higher levels are served first.
//
// At exit the pool stops: work still queued is dropped (released, not run), work running
// finishes, and every thread is joined. Work posted after that is dropped at once.
// Whether the main thread has begun exit(): its run loop runs no more.
bool isMainThreadExiting();

class DispatchWorkerPool {
 public:
  using Task = std::function<void()>;
  static constexpr int kLevels = 4;

  static DispatchWorkerPool& shared();

  // level 0 is the most urgent. False when the pool has stopped and dropped the task.
  bool post(int level, Task task);
  // From a pool thread about to finish its task: queues the task without waking another thread,
  // since the calling one looks for work right after. Elsewhere the same as post().
  bool postFromWorker(int level, Task task);
  // Whether the caller runs on one of the pool's threads (a task of a serial or global queue).
  static bool isWorkerThread();

  DispatchWorkerPool(const DispatchWorkerPool&) = delete;
  DispatchWorkerPool& operator=(const DispatchWorkerPool&) = delete;

 private:
  friend struct DispatchExitGuard;
  struct State;
  DispatchWorkerPool();
  ~DispatchWorkerPool();
  void stop();

  std::unique_ptr<State> state_;
};

}  // namespace platform
