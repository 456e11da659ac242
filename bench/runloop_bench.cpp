// Main-queue and run-loop throughput against a plain std::function queue under a mutex and a
// condition variable, Asio's io_context and a libevent base, measured in the same run.
#include <benchmark/benchmark.h>
#include <event2/event.h>
#include <malloc.h>

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

namespace {

using Task = std::function<void()>;

// The reference: what a hand-written work queue costs.
class BaselineQueue {
 public:
  // The lock is released before the notify, so a woken consumer would not run straight into a held
  // mutex. Nothing here waits on ready_; the notify is part of the cost being measured.
  void post(Task task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }
  void postAfter(double delaySeconds, Task task) {
    // A delay of 0 gives the current time, so the timer is already due when runReady next looks at
    // the clock.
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
    // Posted tasks go first, and a due timer is taken only when tasks_ is empty. A task posted by
    // a running task is still run in the same call, which returns once neither queue has anything
    // ready.
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
        } else if (!timers_.empty() && timers_.top().due <= Clock::now()) {
          // top() gives only const access, hence the cast. Moving the task out leaves due and
          // sequence as they were, and the heap compares nothing else, so pop still finds a valid
          // order.
          task = std::move(const_cast<Timed&>(timers_.top()).task);
          timers_.pop();
        } else {
          return;
        }
      }
      // Runs with the mutex released, so the task may itself post; std::mutex is not recursive.
      task();
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Timed {
    Clock::time_point due;
    unsigned long sequence;
    Task task;
    // Reversed on purpose: priority_queue puts the largest element on top, and this makes the
    // earliest due time the largest. With equal due times, sequence 4 counts as larger than 5, so
    // timers fire in the order they were added.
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
  // Counts tasks, not batches: 50 iterations at an argument of 100 make 5000 items, so rates for
  // different batch sizes can be compared.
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

void BM_Asio_PostAndRun(benchmark::State& state) {
  asio::io_context context(1);
  measureBatches(
      state, [&](Task task) { asio::post(context, std::move(task)); },
      [&] {
        context.poll();
        // poll leaves the context stopped once it runs out of work, and a stopped context runs
        // nothing more. Without the restart the next batch would stay queued.
        context.restart();
      });
}

struct EventBaseDeleter {
  void operator()(event_base* base) const { event_base_free(base); }
};
using EventBase = std::unique_ptr<event_base, EventBaseDeleter>;

void runTask(evutil_socket_t, short, void* task) {
  // Takes back ownership of the Task allocated when it was posted, so it is deleted after its
  // single run.
  auto owned = std::unique_ptr<Task>(static_cast<Task*>(task));
  (*owned)();
}

void BM_Libevent_PostAndRun(benchmark::State& state) {
  const EventBase base(event_base_new());
  measureBatches(
      state,
      [&](Task task) {
        // No descriptor and a null timeout make the event due on the next pass of the loop.
        // Libevent carries only a void pointer, so the Task goes on the heap and runTask frees it.
        event_base_once(base.get(), -1, EV_TIMEOUT, runTask, new Task(std::move(task)), nullptr);
      },
      [&] { event_base_loop(base.get(), EVLOOP_NONBLOCK); });
}

// One timer armed and fired, as each library's own timer object.
void BM_Timer_ArmAndFire(benchmark::State& state) {
  long counter = 0;
  for (auto _ : state) {
    const auto timer = platform::Timer::scheduled(platform::RunLoop::main(), 0, false,
                                                  [&counter](platform::Timer&) { ++counter; });
    drainMain();
  }
  benchmark::DoNotOptimize(counter);
}

void BM_Asio_TimerArmAndFire(benchmark::State& state) {
  asio::io_context context(1);
  long counter = 0;
  for (auto _ : state) {
    // A zero duration has expired by the first poll, so one pass arms, fires and destroys the
    // timer.
    asio::steady_timer timer(context, std::chrono::steady_clock::duration::zero());
    timer.async_wait([&counter](const std::error_code&) { ++counter; });
    context.poll();
    context.restart();
  }
  benchmark::DoNotOptimize(counter);
}

// Shared by the libevent timer benchmarks; the argument has to point to a long.
void countFire(evutil_socket_t, short, void* counter) {
  ++*static_cast<long*>(counter);
}

void BM_Libevent_TimerArmAndFire(benchmark::State& state) {
  const EventBase base(event_base_new());
  long counter = 0;
  const timeval zero{0, 0};
  for (auto _ : state) {
    event* timer = evtimer_new(base.get(), countFire, &counter);
    evtimer_add(timer, &zero);
    event_base_loop(base.get(), EVLOOP_NONBLOCK);
    event_free(timer);
  }
  benchmark::DoNotOptimize(counter);
}

double heapInUse() {
  const auto info = mallinfo2();
  // uordblks covers blocks in use inside malloc's arenas and hblkhd those mapped on their own.
  // Large arrays, such as one of 100,000 pointers (800,000 bytes), can land in the second, so both
  // are needed.
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// Arms state.range(0) one-minute timers, then cancels them all, while an earlier timer stays
// armed. "heap bytes" is what the process still holds once they are cancelled.
template <class Arm, class Cancel>
void measureCancelled(benchmark::State& state, Arm arm, Cancel cancel) {
  const auto count = static_cast<int>(state.range(0));
  double held = 0;
  for (auto _ : state) {
    const double before = heapInUse();
    for (int i = 0; i < count; ++i) arm(i);
    cancel();
    held = heapInUse() - before;
  }
  state.counters["heap bytes"] = held;
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_RunLoop_TimersCancelled(benchmark::State& state) {
  auto& loop = platform::RunLoop::main();
  std::vector<platform::TaskHandle> handles;
  long counter = 0;
  // Due before all the others, so cancelling them never takes away the next timer to fire.
  const auto earlier = loop.postAfter(30, [&counter] { ++counter; });
  measureCancelled(
      state, [&](int) { handles.push_back(loop.postAfter(60, [&counter] { ++counter; })); },
      [&] {
        // Dropping the handles is what cancels the timers here.
        handles.clear();
        // clear keeps the vector's capacity, which would otherwise be counted as memory held for
        // timers.
        handles.shrink_to_fit();
        drainMain();
      });
}

void BM_Asio_TimersCancelled(benchmark::State& state) {
  asio::io_context context(1);
  // Declared after the context, so the timers are destroyed before it. When the vector grows, each
  // timer is moved along with its pending wait.
  std::vector<asio::steady_timer> timers;
  long counter = 0;
  asio::steady_timer earlier(context, std::chrono::seconds(30));
  earlier.async_wait([&counter](const std::error_code&) { ++counter; });
  measureCancelled(
      state,
      [&](int) {
        timers.emplace_back(context, std::chrono::seconds(60))
            .async_wait([&counter](const std::error_code&) { ++counter; });
      },
      [&] {
        // Destroying a timer cancels its wait but does not drop the handler, which is queued with
        // an aborted error. The poll below has to run those handlers before their memory is
        // released; they ignore the error, so they count as well.
        timers.clear();
        timers.shrink_to_fit();
        context.poll();
        context.restart();
      });
}

void BM_Libevent_TimersCancelled(benchmark::State& state) {
  const EventBase base(event_base_new());
  std::vector<event*> timers;
  long counter = 0;
  const timeval minute{60, 0};
  const timeval halfMinute{30, 0};
  event* earlier = evtimer_new(base.get(), countFire, &counter);
  evtimer_add(earlier, &halfMinute);
  measureCancelled(
      state,
      [&](int) {
        timers.push_back(evtimer_new(base.get(), countFire, &counter));
        evtimer_add(timers.back(), &minute);
      },
      [&] {
        // event_free first takes a pending event off its base, so this both cancels and releases
        // each timer.
        for (event* timer : timers) event_free(timer);
        timers.clear();
        timers.shrink_to_fit();
        event_base_loop(base.get(), EVLOOP_NONBLOCK);
      });
  // Events are raw pointers and have to go before the base, which is freed when the function
  // returns.
  event_free(earlier);
}

}  // namespace

BENCHMARK(BM_Asio_PostAndRun)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_Libevent_PostAndRun)->Arg(1)->Arg(100)->Arg(1000);
// Fixed counts, so that a callgrind run with --toggle-collect on one divides by the same count.
BENCHMARK(BM_Timer_ArmAndFire)->Iterations(200000);
BENCHMARK(BM_Asio_TimerArmAndFire)->Iterations(200000);
BENCHMARK(BM_Libevent_TimerArmAndFire)->Iterations(200000);
// Five passes of 100,000 timers each; the fixed count keeps the library from choosing its own
// number of passes.
BENCHMARK(BM_RunLoop_TimersCancelled)->Arg(100000)->Iterations(5);
BENCHMARK(BM_Asio_TimersCancelled)->Arg(100000)->Iterations(5);
BENCHMARK(BM_Libevent_TimersCancelled)->Arg(100000)->Iterations(5);
BENCHMARK(BM_Baseline_PostAndRun)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_RunLoop_PostAndRun)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_MainQueue_AsyncAndRun)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_Baseline_Timers)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_RunLoop_Timers)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_MainQueue_After)->Arg(1)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
