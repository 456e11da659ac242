/*
 * Exercises the main, serial and global dispatch queues: order, exclusion, inline sync, delays,
 * ownership and exit. The fixture installs a manual clock, so a delay comes due only when a test
 * moves time through the clock or the main loop, while work on other threads is awaited in real
 * time through semaphores bounded by kRealTimeout. Main-queue work needs the test to drive the
 * main loop. Many tasks write plain locals, which is sound because one queue orders the writes and
 * a sync or semaphore wait comes before the test reads them.
 */
#include "platform/core/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/DispatchSource.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/CoreTestSupport.h"

namespace {

using platform::DispatchQueue;
using platform::DispatchSemaphore;
using platform::RunLoop;

using platform::coretest::kRealTimeout;

class DispatchQueueTest : public ::testing::Test {
 protected:
  // Declared first, so the manual clock is in place before the serial queue is made and goes away
  // after it, as members are destroyed in reverse order.
  platform::ScopedManualClock clock;
  RunLoop& mainLoop = RunLoop::main();
  std::shared_ptr<DispatchQueue> serial = DispatchQueue::createSerial("test.serial");

  // Cancelled delays stay in the main loop's schedule until due; let them pass here.
  void TearDown() override { mainLoop.runFor(3600); }

  // Two round trips: the loop iteration that ran the first one has fired its due timers too.
  static void drain(DispatchQueue& queue) {
    // Used before checks that something has not happened, where a timer firing late would
    // otherwise go unnoticed.
    queue.sync([] {});
    queue.sync([] {});
  }
};

TEST_F(DispatchQueueTest, MainQueueRunsOnTheMainLoopInOrderAndAfterFollowsTheClock) {
  // The test body is not a queued task, yet the main queue already counts as current on the main
  // thread.
  auto main = DispatchQueue::main();
  EXPECT_TRUE(main->isCurrent());
  EXPECT_EQ(main, DispatchQueue::main());
  std::vector<int> order;
  // Submitted first but pushes 3, so the final order shows that the due time decides and not the
  // order of the calls.
  main->after(2, [&] { order.push_back(3); });
  main->async([&] { order.push_back(1); });
  main->async([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());  // nothing runs before the loop does

  // Stops a millisecond short of the 2 second delay, and the next call covers the rest: 1.999 +
  // 0.001 = 2. Together they show that the delay is neither early nor late.
  mainLoop.runFor(1.999);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  mainLoop.runFor(0.001);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DispatchQueueTest, SerialQueueRunsInOrderOffTheCallersThread) {
  std::vector<int> order;
  // Atomic so that the count stays meaningful even if two tasks did overlap; the other locals rely
  // on the serial queue for their exclusion.
  std::atomic<int> concurrent{0};
  bool overlapped = false;
  std::thread::id thread;
  bool onQueue = true;
  for (int i = 0; i < 100; ++i) {
    serial->async([&, i] {
      if (++concurrent > 1) overlapped = true;
      order.push_back(i);
      thread = std::this_thread::get_id();
      onQueue = onQueue && serial->isCurrent() && !platform::isMainThread();
      --concurrent;
    });
  }
  // Queued behind the 100 tasks, so its return means they have all finished and their writes can
  // be read here.
  serial->sync([] {});
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(onQueue);
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_FALSE(serial->isCurrent());
  EXPECT_FALSE(serial->isConcurrent());
  EXPECT_EQ(serial->label(), "test.serial");
}

TEST_F(DispatchQueueTest, SyncOntoTheCurrentQueueRunsInline) {
  std::vector<int> order;
  // A sync that queued its block and waited would deadlock here, since the queue is busy with the
  // caller. Running inline gives 1, 2, 3: each nested block ends before the statement after it.
  serial->sync([&] {
    EXPECT_TRUE(serial->isCurrent());
    serial->sync([&] {
      order.push_back(1);
      serial->sync([&] { order.push_back(2); });
    });
    order.push_back(3);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

  bool ranOnMain = false;
  // The caller is already on the main queue, so the block runs without the main loop being driven.
  DispatchQueue::main()->sync([&] { ranOnMain = platform::isMainThread(); });
  EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchQueueTest, SyncFromATaskOntoAnotherSerialQueueSeesThatQueue) {
  auto other = DispatchQueue::createSerial("test.other");
  // Only the addresses of these two matter: one is the key, the other the value stored under it.
  int key = 0;
  int marker = 0;
  serial->setSpecific(&key, &marker);
  EXPECT_EQ(serial->getSpecific(&key), &marker);
  EXPECT_EQ(DispatchQueue::currentSpecific(&key), nullptr);

  struct Seen {
    bool onSerial = false, onOther = false;
    const void* specific = nullptr;
  } outer, inner;
  serial->sync([&] {
    // The fields are filled in declaration order: onSerial, onOther, specific. While the inner
    // block runs, serial is still occupied by the outer one, yet only the innermost queue counts
    // as current and the outer queue's specific value is not inherited.
    outer = {serial->isCurrent(), other->isCurrent(), DispatchQueue::currentSpecific(&key)};
    other->sync([&] {
      inner = {serial->isCurrent(), other->isCurrent(), DispatchQueue::currentSpecific(&key)};
    });
  });
  EXPECT_TRUE(outer.onSerial);
  EXPECT_FALSE(outer.onOther);
  EXPECT_EQ(outer.specific, &marker);
  EXPECT_FALSE(inner.onSerial);
  EXPECT_TRUE(inner.onOther);
  EXPECT_EQ(inner.specific, nullptr);

  // Marking a second queue with the same key makes work there count too.
  other->setSpecific(&key, &marker);
  const void* seen = nullptr;
  other->sync([&] { seen = DispatchQueue::currentSpecific(&key); });
  EXPECT_EQ(seen, &marker);
  // Setting nullptr removes the value. The variable still holds &marker from the step before, so
  // the next check cannot pass on a leftover null.
  other->setSpecific(&key, nullptr);
  other->sync([&] { seen = DispatchQueue::currentSpecific(&key); });
  EXPECT_EQ(seen, nullptr);
}

TEST_F(DispatchQueueTest, SerialQueueDelaysFollowTheManualClock) {
  DispatchSemaphore fired(0);
  std::atomic<int> count{0};
  serial->after(5, [&] {
    ++count;
    fired.signal();
  });
  // 4.9 leaves the delay 0.1 short of its due time of 5, and the second advance reaches it.
  clock->advance(4.9);
  drain(*serial);
  EXPECT_EQ(count, 0);
  clock->advance(0.1);
  // The delay runs on another thread, so the wait is in real time. The task counts before it
  // signals, which makes the count readable afterwards.
  ASSERT_TRUE(fired.wait(kRealTimeout));
  EXPECT_EQ(count, 1);
}

TEST_F(DispatchQueueTest, GlobalQueuesRunConcurrentlyOffTheMainThread) {
  const auto high = DispatchQueue::global(DispatchQueue::Priority::High);
  const auto low = DispatchQueue::global(DispatchQueue::Priority::Low);
  // Each priority has its own queue object, and asking twice for the same priority gives the same
  // one.
  EXPECT_NE(high, DispatchQueue::global());
  EXPECT_EQ(low, DispatchQueue::global(DispatchQueue::Priority::Low));
  EXPECT_TRUE(high->isConcurrent());

  // Three tasks that each wait for all three to have started: only concurrent threads pass.
  constexpr int kTasks = 3;
  // Each task signals started and then blocks on release, which is signalled only after three
  // starts. Run one at a time, the first task would hold the thread and the second wait on started
  // would time out.
  DispatchSemaphore started(0), release(0), finished(0);
  std::atomic<int> onQueue{0}, offMain{0};
  for (int i = 0; i < kTasks; ++i) {
    const auto& queue = i == 0 ? high : DispatchQueue::global();
    // The queue is captured by copy because the loop's reference ends with the iteration, possibly
    // before the task has run.
    queue->async([&, queue] {
      if (queue->isCurrent()) ++onQueue;
      if (!platform::isMainThread()) ++offMain;
      started.signal();
      if (release.wait(kRealTimeout)) finished.signal();
    });
  }
  for (int i = 0; i < kTasks; ++i) ASSERT_TRUE(started.wait(kRealTimeout));
  for (int i = 0; i < kTasks; ++i) release.signal();
  for (int i = 0; i < kTasks; ++i) ASSERT_TRUE(finished.wait(kRealTimeout));
  EXPECT_EQ(onQueue, kTasks);
  EXPECT_EQ(offMain, kTasks);
}

TEST_F(DispatchQueueTest, WorkOnAGlobalQueueComesBackToMain) {
  bool backOnMain = false;
  int result = 0;
  DispatchQueue::global()->async([&] {
    const int computed = 42;
    // The inner task copies the computed value, since the outer task's frame may be gone by the
    // time the main loop runs it.
    DispatchQueue::main()->async([&, computed] {
      result = computed;
      backOnMain = platform::isMainThread() && DispatchQueue::main()->isCurrent();
    });
  });
  // The result is written and polled on the main thread, so it needs no atomic; 42 differs from
  // the initial 0 and ends the wait.
  ASSERT_TRUE(mainLoop.runUntil([&] { return result != 0; }, kRealTimeout));
  EXPECT_TRUE(backOnMain);
}

TEST_F(DispatchQueueTest, GlobalQueueDelaysFollowTheManualClock) {
  DispatchSemaphore fired(0);
  std::atomic<bool> onGlobal{false};
  const auto global = DispatchQueue::global();
  global->after(3, [&] {
    onGlobal = global->isCurrent();
    fired.signal();
  });
  // A zero timeout only polls: the clock has not moved, so nothing may have fired yet.
  EXPECT_FALSE(fired.wait(0));
  clock->advance(3);
  ASSERT_TRUE(fired.wait(kRealTimeout));
  EXPECT_TRUE(onGlobal);
}

TEST_F(DispatchQueueTest, SyncOntoMainFromAnotherQueueWaitsForTheMainLoop) {
  std::atomic<bool> done{false};
  bool ranOnMain = false;
  // Queued with async so that the test thread goes on to run the main loop; the inner sync blocks
  // this task until that loop gives it a turn.
  serial->async([&] {
    DispatchQueue::main()->sync([&] { ranOnMain = platform::isMainThread(); });
    done = true;
    DispatchQueue::main()->async([] {});  // wakes the loop to look at the flag again
  });
  ASSERT_TRUE(mainLoop.runUntil([&] { return done.load(); }, kRealTimeout));
  EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchQueueTest, ReleasedSerialQueueFinishesItsQueuedWork) {
  auto queue = DispatchQueue::createSerial("test.released");
  std::weak_ptr<DispatchQueue> weak = queue;
  DispatchSemaphore gate(0), finished(0);
  std::atomic<int> ran{0};
  // The closed gate keeps the queue busy, so the eleven tasks behind it are still pending when the
  // test drops its reference.
  queue->async([&] { gate.wait(kRealTimeout); });
  for (int i = 0; i < 10; ++i) queue->async([&] { ++ran; });
  queue->async([&] { finished.signal(); });
  queue.reset();  // the queued work keeps the queue
  EXPECT_FALSE(weak.expired());
  gate.signal();
  ASSERT_TRUE(finished.wait(kRealTimeout));
  EXPECT_EQ(ran, 10);
}

TEST_F(DispatchQueueTest, QueueReleasedByItsOwnTaskEndsCleanly) {
  auto queue = DispatchQueue::createSerial("test.self");
  DispatchSemaphore done(0);
  // From C++17 on, the object expression is evaluated before the arguments, so the call has its
  // pointer before the move empties the variable. The lambda is mutable because reset changes its
  // captured copy.
  queue->async([&done, q = std::move(queue)]() mutable {
    q.reset();  // the last reference goes on the queue's own thread
    done.signal();
  });
  ASSERT_TRUE(done.wait(kRealTimeout));
}

// Serial queues are strands over the shared worker pool: what can break is order, exclusion
// and hand-over between the threads that take turns running a queue.

size_t threadCount() {
  // Linux lists one entry here for each thread of the process, the main thread included.
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST_F(DispatchQueueTest, ManySerialQueuesKeepTheirOrderOnFewerThreads) {
  constexpr int kQueues = 100;
  constexpr int kTasks = 100;
  struct Seen {
    std::atomic<int> running{0};
    std::vector<int> order;
  };
  std::vector<std::shared_ptr<DispatchQueue>> queues;
  // Built at its full size at once: a struct holding an atomic can be neither copied nor moved, so
  // the vector could not grow.
  std::vector<Seen> seen(kQueues);
  std::atomic<int> overlaps{0};
  std::mutex threadsMutex;
  std::set<std::thread::id> threads;
  for (int q = 0; q < kQueues; ++q)
    queues.push_back(DispatchQueue::createSerial("test.many." + std::to_string(q)));
  for (int t = 0; t < kTasks; ++t) {
    // Tasks are dealt round-robin over the queues, so that many queues have work pending at once
    // and compete for the threads.
    for (int q = 0; q < kQueues; ++q) {
      queues[q]->async([&, q, t] {
        // fetch_add returns the value before the addition; anything but 0 means that another task
        // of the same queue was still running.
        if (seen[q].running.fetch_add(1) != 0) ++overlaps;
        seen[q].order.push_back(t);
        {
          // The set is shared by all the queues, so it needs a lock, unlike the per-queue order
          // vector.
          std::lock_guard lock(threadsMutex);
          threads.insert(std::this_thread::get_id());
        }
        seen[q].running.fetch_sub(1);
      });
    }
  }
  for (const auto& queue : queues) queue->sync([] {});
  std::vector<int> expected(kTasks);
  for (int t = 0; t < kTasks; ++t) expected[t] = t;
  for (int q = 0; q < kQueues; ++q) EXPECT_EQ(seen[q].order, expected) << q;
  EXPECT_EQ(overlaps, 0);
  // 100 queues ran 10,000 tasks on fewer than 100 distinct threads, so no queue had a thread to
  // itself.
  EXPECT_LT(threads.size(), static_cast<size_t>(kQueues));
}

TEST_F(DispatchQueueTest, ProducersOnManyThreadsNeverRunTwoTasksOfOneQueueAtOnce) {
  constexpr int kProducers = 4;
  constexpr int kTasks = 300;
  std::atomic<int> running{0}, overlaps{0};
  // One list per producer, because tasks of different producers may interleave freely; only the
  // order within one producer is promised.
  std::vector<std::vector<int>> order(kProducers);  // touched only on the queue
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int t = 0; t < kTasks; ++t) {
        // Captures p and t by copy, since an async task can run after its iteration has ended.
        // Each producer sends 100 of its 300 tasks (t = 0, 3, 6 and so on) through sync.
        const auto task = [&, p, t] {
          if (running.fetch_add(1) != 0) ++overlaps;
          order[p].push_back(t);
          running.fetch_sub(1);
        };
        // Sync callers take their turn on their own thread, between the queued tasks.
        t % 3 == 0 ? serial->sync(task) : serial->async(task);
      }
    });
  }
  // Joining first ensures that nothing can be queued behind the final sync, which then waits for
  // all that remains.
  for (auto& producer : producers) producer.join();
  serial->sync([] {});
  EXPECT_EQ(overlaps, 0);
  for (int p = 0; p < kProducers; ++p) {
    ASSERT_EQ(order[p].size(), static_cast<size_t>(kTasks));
    for (int t = 0; t < kTasks; ++t) EXPECT_EQ(order[p][t], t);
  }
}

TEST_F(DispatchQueueTest, SyncFromAnotherQueueRunsAfterTheQueuedWorkOnTheCallersThread) {
  auto other = DispatchQueue::createSerial("test.other");
  DispatchSemaphore gate(0), syncing(0), done(0);
  std::vector<std::string> order;  // touched only on `serial`
  std::thread::id callerThread, syncThread;
  bool onSerial = false, onOther = true;
  serial->async([&] {
    gate.wait(kRealTimeout);
    order.push_back("queued");
  });
  other->async([&] {
    callerThread = std::this_thread::get_id();
    // Signalled just before the sync, so the gate may open before or after the sync is queued. The
    // order holds either way, because the "queued" task was submitted first.
    syncing.signal();
    serial->sync([&] {
      order.push_back("sync");
      syncThread = std::this_thread::get_id();
      onSerial = serial->isCurrent();
      onOther = other->isCurrent();
    });
    done.signal();
  });
  ASSERT_TRUE(syncing.wait(kRealTimeout));
  gate.signal();
  ASSERT_TRUE(done.wait(kRealTimeout));
  EXPECT_EQ(order, (std::vector<std::string>{"queued", "sync"}));
  // A sync block runs on the thread that asked for it, which waits for the queue's turn instead of
  // handing the block to a worker.
  EXPECT_EQ(syncThread, callerThread);
  EXPECT_TRUE(onSerial);
  EXPECT_FALSE(onOther);
}

TEST_F(DispatchQueueTest, SyncBackOntoTheRunningSerialQueueRunsInline) {
  DispatchSemaphore done(0);
  std::vector<int> order;
  // If the innermost sync queued its block and waited, it would wait for the very task that
  // contains it, and done would never be signalled.
  serial->async([&] {
    order.push_back(1);
    // A concurrent queue's sync runs inline, so this thread still holds the serial queue.
    DispatchQueue::global()->sync([&] { serial->sync([&] { order.push_back(2); }); });
    order.push_back(3);
    done.signal();
  });
  ASSERT_TRUE(done.wait(kRealTimeout));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DispatchQueueTest, DelaysOnSerialQueuesFireInDueOrderAndKeepTheQueue) {
  auto queue = DispatchQueue::createSerial("test.delays");
  std::vector<std::string> fired;  // touched only on the queue
  // Submitted out of due order on purpose, so that sorting by due time shows in the result.
  for (const int delay : {3, 1, 2})
    queue->after(delay, [&fired, delay] { fired.push_back(std::to_string(delay)); });
  // Markers due every half second: one fires only once every delay due before it has.
  DispatchSemaphore marked(0);
  // Markers fall at 0.5, 1, 1.5, 2, 2.5 and 3 seconds. At 1, 2 and 3 a marker ties with a delay,
  // and the one submitted first goes first: hence "1" before "m2".
  for (int step = 1; step <= 6; ++step) {
    queue->after(step / 2.0, [&, step] {
      fired.push_back("m" + std::to_string(step));
      marked.signal();
    });
  }
  queue.reset();  // the delays keep it
  // Waiting for each marker before the next advance keeps at most one half-second step
  // outstanding.
  for (int step = 1; step <= 6; ++step) {
    clock->advance(0.5);
    ASSERT_TRUE(marked.wait(kRealTimeout));
  }
  EXPECT_EQ(fired, (std::vector<std::string>{"m1", "1", "m2", "m3", "2", "m4", "m5", "3", "m6"}));
}

TEST_F(DispatchQueueTest, AThousandQueuesComeAndGoWithoutAThreadEach) {
  constexpr int kQueues = 1000;
  std::vector<std::shared_ptr<DispatchQueue>> queues;
  std::vector<std::weak_ptr<DispatchQueue>> released;
  std::atomic<int> ran{0};
  for (int q = 0; q < kQueues; ++q) {
    queues.push_back(DispatchQueue::createSerial("test.thousand"));
    queues.back()->async([&] { ++ran; });
  }
  for (const auto& queue : queues) queue->sync([] {});
  EXPECT_EQ(ran, kQueues);
  // Measured while all 1000 queues are still alive, so a thread per queue would show.
  EXPECT_LT(threadCount(), 100u);
  for (const auto& queue : queues) released.emplace_back(queue);
  // The queues are idle by now, so these were the last references and each queue must be gone at
  // once; a worker still holding one would fail the next check.
  queues.clear();
  for (const auto& queue : released) EXPECT_TRUE(queue.expired());
}

TEST(DispatchQueueDeathTest, AskingForARunLoopOnAQueueIsAProgrammingError) {
  const auto queue = DispatchQueue::createSerial("test.noloop");
  // The statement runs in a child process, and the pattern is matched against what that process
  // writes to stderr. The wait keeps the child alive until the task has run.
  EXPECT_DEATH(
      {
        queue->async([] { RunLoop::current(); });
        DispatchSemaphore(0).wait(kRealTimeout);  // the task ends the process first
      },
      "A dispatch queue has no run loop");
}

// At exit the pool and the reactor stop and join their threads, and work, timers and sources
// still registered are released: a cycle through a queue's pending work must not show as a
// leak, nor may anything hang.
[[gnu::noinline]] void leaveWorkTimersAndSourcesPending() {
  // Work pending on the queue captures the owner, and the owner holds the queue, which forms the
  // cycle that exit has to break.
  struct Owner {
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::createSerial("test.exit");
  };
  auto owner = std::make_shared<Owner>();
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  auto reader = platform::DispatchSource::createRead(fds[0], owner->queue);
  reader->setEventHandler([owner](size_t) {});
  reader->resume();
  auto timer = platform::DispatchSource::createTimer(owner->queue);
  timer->setEventHandler([owner](size_t) {});
  // Due an hour from now, like the delays below, so it is still registered when the process exits.
  timer->setTimer(3600, 1, 0);
  timer->resume();
  owner->queue->after(3600, [owner] {});
  DispatchQueue::global()->after(3600, [owner] {});
  // The running task holds the queue until exit has begun; the work behind it is dropped with
  // what it holds. The pool stops as the main thread's thread_local objects go, in the reverse
  // order of their making: this one goes first.
  static DispatchSemaphore* exiting = new DispatchSemaphore(0);
  // The semaphore is on the heap and never deleted, so it is still valid when this destructor
  // signals it and while the worker waits on it.
  struct SignalAtExit {
    ~SignalAtExit() { exiting->signal(); }
  };
  thread_local SignalAtExit signalAtExit;
  (void)&signalAtExit;
  owner->queue->async([] { exiting->wait(kRealTimeout); });
  // None of these can run before the blocked task ends, so a long backlog holding the owner and
  // both sources is left at exit.
  for (int i = 0; i < 500; ++i) owner->queue->async([owner, reader, timer] {});
}

TEST(DispatchShutdownDeathTest, ExitWithWorkTimersAndSourcesPendingEndsCleanly) {
  // Returning from the call drops its locals, so only pending work holds the owner. std::exit then
  // destroys the main thread's thread_local objects and the statics. A crash or another exit
  // status fails the test.
  EXPECT_EXIT(
      {
        leaveWorkTimersAndSourcesPending();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
}  // namespace
