// Serial-queue throughput and latency: tasks through one queue, a sync round trip, many queues
// at once, a queue's whole life, and a zero delay through the queue's timer path.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"

namespace {

using platform::DispatchQueue;

// state.range(0) counting tasks through one serial queue, then a sync behind them.
void BM_SerialQueue_AsyncThenSync(benchmark::State& state) {
  const auto queue = DispatchQueue::createSerial("bench.serial");
  long counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) queue->async([&counter] { ++counter; });
    queue->sync([] {});
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One sync onto an idle queue from another thread.
void BM_SerialQueue_Sync(benchmark::State& state) {
  const auto queue = DispatchQueue::createSerial("bench.sync");
  long counter = 0;
  for (auto _ : state) queue->sync([&counter] { ++counter; });
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations());
}

// state.range(0) queues with 100 tasks each, all in flight at once.
void BM_SerialQueues_FanOut(benchmark::State& state) {
  std::vector<std::shared_ptr<DispatchQueue>> queues;
  for (int q = 0; q < state.range(0); ++q)
    queues.push_back(DispatchQueue::createSerial("bench.fan"));
  std::atomic<long> counter{0};
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i)
      for (const auto& queue : queues)
        queue->async([&counter] { counter.fetch_add(1, std::memory_order_relaxed); });
    for (const auto& queue : queues) queue->sync([] {});
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
}

// A queue made, given one task, waited for and released.
void BM_SerialQueue_Lifetime(benchmark::State& state) {
  long counter = 0;
  for (auto _ : state) {
    auto queue = DispatchQueue::createSerial("bench.life");
    queue->async([&counter] { ++counter; });
    queue->sync([] {});
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations());
}

// A zero delay on a serial queue, waited for.
void BM_SerialQueue_After0(benchmark::State& state) {
  const auto queue = DispatchQueue::createSerial("bench.after");
  platform::DispatchSemaphore fired(0);
  for (auto _ : state) {
    queue->after(0, [&fired] { fired.signal(); });
    fired.wait();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// The work runs on other threads: rates are per second of wall time.
BENCHMARK(BM_SerialQueue_AsyncThenSync)->Arg(1)->Arg(100)->Arg(1000)->UseRealTime();
BENCHMARK(BM_SerialQueue_Sync)->UseRealTime();
BENCHMARK(BM_SerialQueues_FanOut)->Arg(8)->Arg(64)->UseRealTime();
BENCHMARK(BM_SerialQueue_Lifetime)->UseRealTime();
BENCHMARK(BM_SerialQueue_After0)->UseRealTime();

BENCHMARK_MAIN();
