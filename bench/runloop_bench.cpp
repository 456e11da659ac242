// Main-queue and run-loop throughput against a plain std::function queue under a mutex and a
// condition variable, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

namespace {

using Task = std::function<void()>;

// The reference: what a hand-written work queue costs.
class BaselineQueue {
 public:
  void post(Task task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }
  void postAfter(double delaySeconds, Task task) {
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(delaySeconds));
    {
      std::lock_guard lock(mutex_);
      timers_.push(Timed{due, sequence_++, std::move(task)});
    }
    ready_.notify_one();
  }
  // Runs everything that is ready, one task per lock, as a consumer thread would.
  void runReady() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
        } else if (!timers_.empty() && timers_.top().due <= Clock::now()) {
          task = std::move(const_cast<Timed&>(timers_.top()).task);
          timers_.pop();
        } else {
          return;
        }
      }
      task();
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Timed {
    Clock::time_point due;
    unsigned long sequence;
    Task task;
    bool operator<(const Timed& other) const {
      return due != other.due ? due > other.due : sequence > other.sequence;
    }
  };
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  std::priority_queue<Timed> timers_;
  unsigned long sequence_ = 0;
};

void drainMain() {
  while (platform::RunLoop::main().runReady()) {
  }
}

// Posts batches of state.range(0) counting tasks through `post`, then runs them with `drain`.
template <class Post, class Drain>
void measureBatches(benchmark::State& state, Post post, Drain drain) {
  long counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) post([&counter] { ++counter; });
    drain();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Baseline_PostAndRun(benchmark::State& state) {
  BaselineQueue queue;
  measureBatches(
      state, [&](Task task) { queue.post(std::move(task)); }, [&] { queue.runReady(); });
}

void BM_RunLoop_PostAndRun(benchmark::State& state) {
  auto& loop = platform::RunLoop::main();
  measureBatches(
      state, [&](Task task) { loop.post(std::move(task)); }, drainMain);
}

void BM_MainQueue_AsyncAndRun(benchmark::State& state) {
  const auto main = platform::DispatchQueue::main();
  measureBatches(
      state, [&](Task task) { main->async(std::move(task)); }, drainMain);
}

void BM_Baseline_Timers(benchmark::State& state) {
  BaselineQueue queue;
  measureBatches(
      state, [&](Task task) { queue.postAfter(0, std::move(task)); }, [&] { queue.runReady(); });
}

void BM_RunLoop_Timers(benchmark::State& state) {
  auto& loop = platform::RunLoop::main();
  measureBatches(
      state, [&](Task task) { loop.postAfterDetached(0, std::move(task)); }, drainMain);
}

void BM_MainQueue_After(benchmark::State& state) {
  const auto main = platform::DispatchQueue::main();
  measureBatches(
      state, [&](Task task) { main->after(0, std::move(task)); }, drainMain);
}

}  // namespace

BENCHMARK(BM_Baseline_PostAndRun)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_RunLoop_PostAndRun)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_MainQueue_AsyncAndRun)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_Baseline_Timers)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_RunLoop_Timers)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_MainQueue_After)->Arg(1)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
