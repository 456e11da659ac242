#pragma once

#include <functional>
#include <memory>

namespace platform {

// The threads behind the global concurrent queues. A thread is added whenever work arrives and
// no thread is idle (up to a limit), so blocking work (name look-ups, connect calls) does not
// hold up the rest. Higher levels are served first.
class DispatchWorkerPool {
 public:
  using Task = std::function<void()>;
  static constexpr int kLevels = 4;

  static DispatchWorkerPool& shared();

  // level 0 is the most urgent.
  void post(int level, Task task);

  struct State;
  DispatchWorkerPool();

 private:
  void spawnWorker();

  std::shared_ptr<State> state_;
};

}  // namespace platform
