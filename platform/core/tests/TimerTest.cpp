/*
 * Drives timers on the main run loop under a manual clock, so that seconds of schedule pass
 * without real waiting and fire times come out exact. Most tests let runFor carry the time forward
 * and fire what falls due; one moves the clock itself and then runs what is ready. Ownership is
 * pinned too: the loop keeps no timer alive, so a test must hold the returned pointer for as long
 * as it expects fires.
 */
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Clock.h"

namespace {

using platform::RunLoop;
using platform::Timer;

class TimerTest : public ::testing::Test {
 protected:
  // Each test gets a fresh clock that starts at 0, which is why absolute fire times such as 1, 2,
  // 3 can be expected.
  platform::ScopedManualClock clock;
  RunLoop& loop = RunLoop::main();
};

TEST_F(TimerTest, OneShotFiresOnceAndInvalidates) {
  int fires = 0;
  auto timer = Timer::scheduled(2, false, [&](Timer&) { ++fires; });
  loop.runFor(1.9);
  EXPECT_EQ(fires, 0);
  loop.runFor(10);
  EXPECT_EQ(fires, 1);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, RepeatingFiresEveryIntervalUntilInvalidated) {
  std::vector<double> at;
  auto timer = Timer::scheduled(1, true, [&](Timer& t) {
    at.push_back(RunLoop::now());
    if (at.size() == 3) t.invalidate();
  });
  timer->setTolerance(0.1);
  loop.runFor(10);
  EXPECT_EQ(at, (std::vector<double>{1, 2, 3}));
}

TEST_F(TimerTest, RepeatingSkipsMissedFires) {
  int fires = 0;
  auto timer = Timer::scheduled(1, true, [&](Timer&) { ++fires; });
  // The jump passes the due times 1 to 5, which collapse into one fire; the next stays on the
  // original grid at 6, not at 5.5 + 1.
  clock->advance(5.5);
  loop.runReady();
  EXPECT_EQ(fires, 1);
  EXPECT_DOUBLE_EQ(timer->fireDate(), 6.0);
  timer->invalidate();
}

TEST_F(TimerTest, TimerTheOwnerLetsGoNeverFires) {
  int fires = 0;
  auto oneShot = Timer::scheduled(1, false, [&](Timer&) { ++fires; });
  auto repeating = Timer::scheduled(1, true, [&](Timer&) { ++fires; });
  std::weak_ptr<Timer> weak = repeating;
  oneShot.reset();
  loop.runFor(1.5);
  // Only the repeating timer fired, at 1; the released one-shot, due at the same time, would have
  // made it 2.
  EXPECT_EQ(fires, 1);
  repeating.reset();
  EXPECT_TRUE(weak.expired());  // the loop holds no timer
  loop.runFor(5);
  EXPECT_EQ(fires, 1);
}

TEST_F(TimerTest, CallbackMayReleaseItsOwnTimer) {
  int fires = 0;
  std::shared_ptr<Timer> timer;
  timer = Timer::scheduled(1, true, [&](Timer& t) {
    ++fires;
    timer.reset();
    EXPECT_TRUE(t.isValid());  // still alive until the callback returns
  });
  loop.runFor(5);
  EXPECT_EQ(fires, 1);
}

struct Target {
  int fires = 0;
  void tick(Timer&) { ++fires; }
};

TEST_F(TimerTest, WeakTargetTimerDoesNotKeepTargetAliveAndStopsWhenItIsGone) {
  auto target = std::make_shared<Target>();
  std::weak_ptr<Target> weak = target;
  auto timer = Timer::scheduledWeak(1, weak, &Target::tick, true);
  loop.runFor(2);
  EXPECT_EQ(target->fires, 2);
  EXPECT_EQ(target.use_count(), 1);
  target.reset();
  EXPECT_TRUE(weak.expired());
  // The tick due at 3 finds the target gone, and the timer is invalid afterwards.
  loop.runFor(1);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, ManualFireOfRepeatingTimerKeepsSchedule) {
  int fires = 0;
  auto timer = Timer::scheduled(5, true, [&](Timer&) { ++fires; });
  timer->fire();
  EXPECT_EQ(fires, 1);
  EXPECT_TRUE(timer->isValid());
  // The fire by hand at 0 did not move the schedule, so the one due at 5 still comes.
  loop.runFor(5);
  EXPECT_EQ(fires, 2);
  timer->invalidate();
}

}  // namespace

namespace {

TEST_F(TimerTest, InvalidatingReleasesWhatTheCallbackCaptured) {
  auto captured = std::make_shared<int>(0);
  auto timer = Timer::scheduled(1, true, [captured](Timer&) {});
  // One reference is held here and one by the callback's copy.
  EXPECT_EQ(captured.use_count(), 2);
  timer->invalidate();
  EXPECT_EQ(captured.use_count(), 1);
}

}  // namespace
