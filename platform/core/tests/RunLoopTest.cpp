/*
 * Checks the event loop that runs posted tasks, timers and descriptor callbacks on the thread it
 * belongs to. Most tests use the main loop with a manual clock: runReady makes a single pass over
 * what is due, runFor also moves the clock, and runUntil goes on until a condition holds or time
 * is up. Handles own their timers and watches, so dropping one cancels it, while detached tasks
 * have no owner. The tests on worker threads check that handles may outlive the loop they came
 * from.
 */
#include "platform/core/RunLoop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"

namespace {

using platform::RunLoop;

// Puts a manual clock in place for the length of a test. The main loop is one object for the whole
// process, so tasks left over are run off in TearDown and do not turn up in the next test.
class RunLoopTest : public ::testing::Test {
 protected:
  platform::ScopedManualClock clock;
  RunLoop& loop = RunLoop::main();

  void TearDown() override {
    while (loop.runReady()) {
    }
  }
};

TEST_F(RunLoopTest, PostedTasksRunInOrder) {
  std::vector<int> order;
  loop.post([&] { order.push_back(1); });
  loop.post([&] {
    order.push_back(2);
    // This goes to the end of the line, behind the third task, which has been posted by then.
    loop.post([&] { order.push_back(4); });
  });
  loop.post([&] { order.push_back(3); });
  while (loop.runReady()) {
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RunLoopTest, DelayedTasksFollowTheManualClock) {
  std::vector<int> order;
  auto second = loop.postAfter(2.0, [&] { order.push_back(2); });
  auto first = loop.postAfter(1.0, [&] { order.push_back(1); });
  // Its due time of 1.5 lies between the others, so a cancel that failed would show as 99 between
  // 1 and 2.
  auto cancelled = loop.postAfter(1.5, [&] { order.push_back(99); });
  auto third = loop.postAfter(2.0, [&] { order.push_back(3); });  // same due time: posting order
  cancelled.cancel();
  EXPECT_FALSE(cancelled.isPending());

  loop.runFor(0.999);
  EXPECT_TRUE(order.empty());
  loop.runFor(0.001);
  EXPECT_EQ(order, (std::vector<int>{1}));
  loop.runFor(5);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // The clock moves to the end of each window and does not stop at the last timer: 0.999 + 0.001 +
  // 5 make 6.
  EXPECT_DOUBLE_EQ(RunLoop::now(), 6.0);
}

TEST_F(RunLoopTest, RunForFiresTimersScheduledByTimersInsideTheWindow) {
  std::vector<double> firedAt;
  loop.postAfterDetached(1, [&] {
    firedAt.push_back(RunLoop::now());
    loop.postAfterDetached(1, [&] { firedAt.push_back(RunLoop::now()); });
  });
  // The first timer is due at 1 and sets the next for 2, which is still inside the window of 3 and
  // so must fire in the same call.
  loop.runFor(3);
  EXPECT_EQ(firedAt, (std::vector<double>{1, 2}));
}

TEST_F(RunLoopTest, AdvancingTheClockDirectlyMakesTimersDue) {
  bool fired = false;
  auto task = loop.postAfter(10, [&] { fired = true; });
  // The clock is moved without the loop's knowledge, so the next pass has to compare the timers
  // with the time anew.
  clock->advance(10);
  loop.runReady();
  EXPECT_TRUE(fired);
}

TEST_F(RunLoopTest, CancelledTaskReleasesItsCaptures) {
  auto resource = std::make_shared<int>(1);
  auto handle = loop.postAfter(100, [resource] {});
  EXPECT_EQ(resource.use_count(), 2);
  handle.cancel();
  // The captured copy must be gone as soon as the timer is cancelled, not when its 100 seconds are
  // over.
  EXPECT_EQ(resource.use_count(), 1);
}

TEST_F(RunLoopTest, DroppingOrReplacingATaskHandleCancelsTheTask) {
  std::vector<int> fired;
  {
    auto dropped = loop.postAfter(1, [&] { fired.push_back(1); });
  }
  auto replaced = loop.postAfter(1, [&] { fired.push_back(2); });
  // The handle's old task is cancelled by the assignment, so 2 never appears.
  replaced = loop.postAfter(1, [&] { fired.push_back(3); });
  auto moved = std::move(replaced);
  EXPECT_FALSE(replaced.isPending());
  EXPECT_TRUE(moved.isPending());
  loop.runFor(2);
  EXPECT_EQ(fired, (std::vector<int>{3}));
  EXPECT_FALSE(moved.isPending());
}

// Cancelling most of many timers sweeps them out of the schedule: the rest still fire, in order.
TEST_F(RunLoopTest, TimersLeftAfterManyCancelsFireInOrder) {
  std::vector<int> fired;
  std::vector<platform::TaskHandle> handles;
  // 7919 shares no factor with 1000, so the remainders are the numbers 0 to 999, once each and out
  // of order. Timer 1, for example, gets 919 and is due after 1.919 seconds.
  for (int i = 0; i < 1000; ++i)
    handles.push_back(loop.postAfter(1 + (i * 7919 % 1000) / 1000.0,
                                     [&fired, i] { fired.push_back(i * 7919 % 1000); }));
  // One timer in ten stays, 100 in all.
  for (int i = 0; i < 1000; ++i)
    if (i % 10 != 0) handles[i].cancel();
  loop.runFor(3);
  std::vector<int> expected;
  for (int i = 0; i < 1000; i += 10) expected.push_back(i * 7919 % 1000);
  // The recorded number grows with the delay, so the sorted numbers are the order in which the
  // timers must fire.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fired, expected);
}

TEST_F(RunLoopTest, ATimerThatReschedulesItselfAtOnceWaitsForTheNextPass) {
  int fired = 0;
  std::function<void()> again = [&] {
    // The new timer is due at once, yet has to wait for the next pass. Otherwise a timer like this
    // could keep a single runReady from returning.
    if (++fired < 3) loop.postAfterDetached(0, again);
  };
  loop.postAfterDetached(0, again);
  for (int pass = 1; pass <= 3; ++pass) {
    EXPECT_TRUE(loop.runReady());
    EXPECT_EQ(fired, pass);
  }
}

TEST_F(RunLoopTest, DetachedTaskRunsWithoutAnOwner) {
  bool fired = false;
  loop.postAfterDetached(1, [&] { fired = true; });
  loop.runFor(1);
  EXPECT_TRUE(fired);
}

TEST_F(RunLoopTest, TaskMayDropItsOwnHandleWhileRunning) {
  auto resource = std::make_shared<int>(1);
  auto handle = std::make_unique<platform::TaskHandle>();
  int runs = 0;
  *handle = loop.postAfter(1, [&, resource] {
    handle.reset();  // destroys the handle of the task that is running
    // One count is the local pointer and the other the captured one: the running function must
    // keep its captures although its handle is gone.
    EXPECT_EQ(resource.use_count(), 2);
    ++runs;
  });
  loop.runFor(1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(resource.use_count(), 1);
}

TEST_F(RunLoopTest, DroppingAnFdWatchHandleRemovesTheWatch) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int calls = 0;
  auto watch = std::make_unique<platform::FdWatchHandle>(
      loop.watchFd(fds[0], platform::kFdRead, [&](unsigned) { ++calls; }));
  // The callback never reads this byte, so the pipe stays readable and an active watch would be
  // called on each further pass.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  loop.runReady();
  EXPECT_EQ(calls, 1);
  watch.reset();
  loop.runReady();
  EXPECT_EQ(calls, 1);  // still readable, but nobody watches
  close(fds[0]);
  close(fds[1]);
}

TEST(RunLoopThreadTest, FdWatchHandleMayOutliveItsThreadsLoop) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::FdWatchHandle watch;
  std::thread([&] {
    watch = RunLoop::current().watchFd(fds[0], platform::kFdRead, [](unsigned) {});
  }).join();
  // The end of the loop does not reset the handle, which counts as active until it is cancelled.
  EXPECT_TRUE(watch.isActive());
  watch.setEvents(platform::kFdRead | platform::kFdWrite);
  watch.cancel();  // the loop is gone: nothing to reach, nothing to crash
  EXPECT_FALSE(watch.isActive());
  close(fds[0]);
  close(fds[1]);
}

TEST(RunLoopThreadTest, ThreadsLoopLetsGoOfItsTasksAndTheirHandlesOutliveIt) {
  const auto kept = std::make_shared<int>(0);
  const auto detached = std::make_shared<int>(0);
  platform::TaskHandle handle;
  std::thread([&] {
    // Both delays are far longer than the thread lives, so neither task runs and the counts below
    // show only who still holds the captures.
    handle = RunLoop::current().postAfter(60, [kept] {});
    RunLoop::current().postAfterDetached(60, [detached] {});
  }).join();
  // The loop ended with its thread: the detached task is gone, the handle's task holds on.
  EXPECT_EQ(detached.use_count(), 1);
  EXPECT_EQ(kept.use_count(), 2);
  EXPECT_TRUE(handle.isPending());
  handle.cancel();  // reaches what is left of the loop, which it keeps alive
  EXPECT_EQ(kept.use_count(), 1);
  EXPECT_FALSE(handle.isPending());
}

TEST_F(RunLoopTest, RunReadyAnswersWhetherSomethingRan) {
  EXPECT_FALSE(loop.runReady());
  auto cancelled = loop.postAfter(1, [] {});
  int ran = 0;
  auto later = loop.postAfter(2, [&] { ++ran; });
  cancelled.cancel();
  // The clock stands at 1 after this, where the cancelled timer was due, and at 2 after the next
  // step, where the other one is.
  clock->advance(1);
  EXPECT_FALSE(loop.runReady());  // only a cancelled timer was due
  clock->advance(1);
  EXPECT_TRUE(loop.runReady());
  EXPECT_EQ(ran, 1);
  loop.post([&] { loop.post([&] { ++ran; }); });
  EXPECT_TRUE(loop.runReady());  // the task posted meanwhile calls for another pass
  EXPECT_TRUE(loop.runReady());
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(loop.runReady());

  // A descriptor's callback is work too; a watch whose descriptor is not ready is none.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto watch = loop.watchFd(fds[0], platform::kFdRead, [&](unsigned) {
    char byte;
    // Taking the byte out makes the pipe unreadable again, so the pass after this one finds
    // nothing to do.
    if (read(fds[0], &byte, 1) == 1) ++ran;
  });
  EXPECT_FALSE(loop.runReady());
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(loop.runReady());
  EXPECT_EQ(ran, 3);
  EXPECT_FALSE(loop.runReady());
  watch.cancel();
  close(fds[0]);
  close(fds[1]);
}

TEST_F(RunLoopTest, FdWatchReportsReadabilityOnTheLoop) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string received;
  auto watch = loop.watchFd(fds[0], platform::kFdRead, [&](unsigned events) {
    if (!(events & platform::kFdRead)) return;
    char buffer[16];
    const auto n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
  });
  // The writer has finished before the loop runs, so both bytes are waiting in the pipe.
  std::thread([&] { ASSERT_EQ(write(fds[1], "hi", 2), 2); }).join();
  EXPECT_TRUE(loop.runUntil([&] { return received == "hi"; }, 5));
  watch.cancel();
  // The pipe is readable once more, but the text must stay "hi" because the watch is cancelled.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  loop.runReady();
  EXPECT_EQ(received, "hi");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(RunLoopTest, PostFromAnotherThreadWakesTheLoopAndRunsOnIt) {
  bool ranOnMain = false;
  // The task notes which thread it runs on, as it was posted from a different one.
  std::thread([&] { loop.post([&] { ranOnMain = platform::isMainThread(); }); }).join();
  EXPECT_TRUE(loop.runUntil([&] { return ranOnMain; }, 5));
}

TEST_F(RunLoopTest, EmbeddingExposesPollFdAndNextDelay) {
  // Without any timer there is no delay at all, which a host must tell apart from 0, meaning that
  // work is ready now.
  EXPECT_FALSE(loop.nextDelay());
  auto task = loop.postAfter(3, [] {});
  EXPECT_DOUBLE_EQ(*loop.nextDelay(), 3.0);
  loop.post([] {});
  EXPECT_DOUBLE_EQ(*loop.nextDelay(), 0.0);  // the loop's own posts show here
  loop.runReady();
  // With a timeout of 0, poll only looks and does not wait. The loop's own post has been run by
  // now, so the descriptor must be quiet.
  pollfd pfd{loop.pollFd(), POLLIN, 0};
  EXPECT_EQ(poll(&pfd, 1, 0), 0);
  std::thread([&] { loop.post([] {}); }).join();
  EXPECT_EQ(poll(&pfd, 1, 0), 1);  // another thread's post made the loop's fd readable
  loop.runReady();
  // Runs the three-second timer off as well.
  loop.runFor(3);
}

TEST_F(RunLoopTest, RunUntilReturnsFalseAfterTimeout) {
  EXPECT_FALSE(loop.runUntil([] { return false; }, 0.05));
}

TEST_F(RunLoopTest, NestedRunningInsideACallbackWorks) {
  bool inner = false;
  bool outerDone = false;
  loop.post([&] {
    loop.post([&] { inner = true; });
    // The loop is run again from within one of its own tasks, and the inner run has to pick up the
    // task posted just before.
    EXPECT_TRUE(loop.runUntil([&] { return inner; }, 5));
    outerDone = true;
  });
  EXPECT_TRUE(loop.runUntil([&] { return outerDone; }, 5));
}

TEST(RunLoopThreadTest, EachThreadHasItsOwnLoop) {
  RunLoop* workerLoop = nullptr;
  bool ran = false;
  std::thread worker([&] {
    // The pointer is used only inside the thread, since the loop ends with it. After the join just
    // the flag is read.
    workerLoop = &RunLoop::current();
    EXPECT_NE(workerLoop, &RunLoop::main());
    EXPECT_TRUE(workerLoop->isCurrent());
    workerLoop->post([&] { ran = true; });
    workerLoop->runReady();
  });
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(RunLoop::main().isCurrent());
}

}  // namespace

namespace {

TEST_F(RunLoopTest, TimerDueAtTheEndOfTheWindowFiresAndTheClockNeverGoesBack) {
  std::vector<double> firedAt;
  // In binary, 0.1 + 0.7 comes out slightly below 0.8, so a timer at the very end of the window
  // would be missed if its due time and the window's end were worked out differently.
  loop.runFor(0.1);  // an uptime whose sums are not exact in binary
  auto atEnd = loop.postAfter(0.7, [&] { firedAt.push_back(RunLoop::now()); });
  // This fires at 0.3 and puts the clock at 5.3, well past the window's end at 0.8. The timer due
  // at the end must still fire, once, and runFor must not set the clock back to 0.8.
  auto jump = loop.postAfter(0.2, [&] { clock->advance(5); });
  loop.runFor(0.7);
  ASSERT_EQ(firedAt.size(), 1u);
  EXPECT_GE(RunLoop::now(), 5.3);
}

}  // namespace
