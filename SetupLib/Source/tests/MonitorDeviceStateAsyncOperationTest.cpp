/*
 * Checks the operation that polls a device until its setup state means success or failure or too
 * much time has passed, and the poller that refreshes the state at a fixed interval. Most monitor
 * tests give the server a script of states, start the monitor and let pollUntilFinished() move
 * simulated time on by one second for each poll until the delegate is called. The script is shared
 * with the server's thread; the operations and their delegate are driven from the main run loop.
 * Poll counts, clock readings and error codes then show how the operation came to its end.
 */
#include "SetupLib/Source/MonitorDeviceStateAsyncOperation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/SetupStatePoller.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "SetupLib/Source/tests/TestOperations.h"
#include "platform/core/Clock.h"

namespace {

using kbtest::TestHttpServer;
using platform::RunLoop;

// The device answers each poll with the next state of a script (the last one repeats); a
// state of -100 answers 503, as a device that stopped answering.
class MonitorDeviceStateTest : public FakeSetupDeviceTest {
 protected:
  static constexpr long kNoAnswer = -100;

  // The server thread may still answer a poll while the fixture is torn down, so the handler
  // shares the script instead of pointing into the fixture.
  void serveStates(std::deque<long> states) {
    auto script = std::make_shared<Script>();
    script->states = std::move(states);
    script_ = script;
    server.route("GET", "/setup/sorvik_info", [script](const TestHttpServer::Request&) {
      long state;
      {
        // The lock ends with this block, before the wait on hold, so a held reply does not keep
        // the mutex.
        std::lock_guard lock(script->mutex);
        // The last state is never popped, so front() stays valid however many polls come. A script
        // must therefore start with at least one state.
        state = script->states.front();
        if (script->states.size() > 1) script->states.pop_front();
      }
      while (script->hold) std::this_thread::yield();
      if (state == kNoAnswer) return TestHttpServer::Reply::text(503, "busy");
      return TestHttpServer::Reply::text(200, platform::Json{{"setup_state", state}}.dump(),
                                         "application/json");
    });
  }

  void startMonitor() {
    monitor = MonitorDeviceStateAsyncOperation::create("Kestrelbox/1.0", device);
    // The delegate has to be set before start(), because a device that is already connected
    // finishes the operation inside that call.
    monitor->setDelegate(delegate);
    monitor->start();
  }

  // Lets each poll take one simulated second until the monitor finishes: once the device
  // has the request, the clock moves on, so the reply is handled a second after its poll.
  void pollUntilFinished(int maxPolls) {
    const auto requestsBefore = server.requestCount() - monitor->pollCount();
    for (int i = 0; i < maxPolls && delegate->calls.empty(); ++i) {
      const auto polls = monitor->pollCount();
      ASSERT_TRUE(RunLoop::main().runUntil(
          [&] { return server.requestCount() >= requestsBefore + polls; }, 10));
      clock->advance(1.0);
      // A reply that decides leads to the delegate, any other to a further poll. Waiting for one
      // of the two keeps the clock and the polls in step.
      ASSERT_TRUE(RunLoop::main().runUntil(
          [&] { return !delegate->calls.empty() || monitor->pollCount() > polls; }, 10));
    }
  }

  platform::ScopedManualClock clock;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<MonitorDeviceStateAsyncOperation> monitor;
  void hold(bool value) { script_->hold = value; }

 private:
  struct Script {
    // Read in a loop by the server's thread and written by the test without the mutex, so it has
    // to be atomic.
    std::atomic<bool> hold{false};
    std::mutex mutex;
    std::deque<long> states;
  };
  std::shared_ptr<Script> script_;
};

TEST_F(MonitorDeviceStateTest, AConnectedDeviceSucceedsWithoutAPoll) {
  device->setSetupState(60);
  serveStates({60});
  startMonitor();
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].error, std::nullopt);
  EXPECT_EQ(monitor->pollCount(), 0u);
  // Gives a request that should not have been made the time to reach the server before the count
  // is checked.
  RunLoop::main().runFor(0.1);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(MonitorDeviceStateTest, TheRepliesDecide) {
  struct Case {
    std::deque<long> states;
    std::optional<long> code;
    unsigned long polls;
  };
  // In the second row 20, 32 and 40 keep the monitor polling and 41 fails it on the fourth poll.
  // In the fourth row the 503 does not end the operation; it only costs a poll, and 51 then
  // succeeds on the third.
  const Case cases[] = {
      {{31}, PlixSetupError::kConnectWifiFailed, 1},
      {{20, 32, 40, 41}, PlixSetupError::kConnectWifiFailed, 4},
      {{30, 50}, std::nullopt, 2},
      {{30, kNoAnswer, 51}, std::nullopt, 3},
      {{0, 62}, std::nullopt, 2},
      {{10}, PlixSetupError::kConnectWifiFailed, 1},
  };
  for (const auto& testCase : cases) {
    delegate = std::make_shared<RecordingDelegate>();
    // 31 fails the operation when a reply carries it, as the first row shows, but the same value
    // already stored in the device must not.
    device->setSetupState(31);  // only a reply decides
    // The server's count runs on across the rows, so each row compares the difference.
    const auto requestsBefore = server.requestCount();
    serveStates(testCase.states);
    startMonitor();
    pollUntilFinished(10);
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].error.has_value(), testCase.code.has_value());
    if (testCase.code) {
      EXPECT_EQ(delegate->calls[0].error->domain(), PlixSetupError::kDomain);
      EXPECT_EQ(delegate->calls[0].error->code(), *testCase.code);
    }
    EXPECT_EQ(monitor->pollCount(), testCase.polls);
    EXPECT_EQ(server.requestCount() - requestsBefore, testCase.polls);
    EXPECT_EQ(monitor->getDeviceInfoRequest(), nullptr);
  }
}

TEST_F(MonitorDeviceStateTest, ADeviceStuckConfiguringTimesOutAfter120Seconds) {
  serveStates({30});
  startMonitor();
  const double start = clock->now();
  pollUntilFinished(200);
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].error->code(), PlixSetupError::kConnectWifiTimedOut);
  EXPECT_NEAR(clock->now() - start, 120, 1.01);
  // Polls at 0, 1, 2 and so on up to 120 s make 121, give or take one for the step in which the
  // limit is noticed.
  EXPECT_NEAR(static_cast<double>(monitor->pollCount()), 121, 1);
  // The event carries the last state seen as its value and the number of polls as its count.
  const auto event = (*monitor->analyticsEventsInContext(2))[0];
  EXPECT_EQ(event.type(), plxl::AppDeviceSetupStatePoll);
  EXPECT_EQ(event.value(), 30);
  EXPECT_EQ(event.count(), static_cast<int64_t>(monitor->pollCount()));
}

TEST_F(MonitorDeviceStateTest, ASilentDeviceTimesOut30SecondsAfterItsLastReply) {
  // The last entry repeats, so after two good replies the device answers only 503. The 30 s run
  // from the second reply, at about 2 s, so the monitor gives up near 32 s, long before the 120 s
  // limit.
  serveStates({30, 30, kNoAnswer});
  startMonitor();
  const double start = clock->now();
  pollUntilFinished(60);
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].error->code(), PlixSetupError::kConnectWifiTimedOut);
  // The second reply was the last.
  EXPECT_NEAR(monitor->lastSuccessfulPollTime() - start, 2, 1.01);
  EXPECT_NEAR(clock->now() - monitor->lastSuccessfulPollTime(), 30, 1.01);
}

TEST_F(MonitorDeviceStateTest, PollsAreOneSecondApartStartToStart) {
  serveStates({30});
  hold(true);
  startMonitor();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 10));
  clock->advance(0.3);  // the reply takes 0.3 s
  hold(false);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return device->setupState() == 30; }, 10));
  EXPECT_NEAR(monitor->lastSuccessfulPollTime() - monitor->timeOfLastPoll(), 0.3, 1e-6);
  // 0.3 + 0.69 = 0.99 s since the first poll started, so no second one is due; 0.02 s more makes
  // 1.01 s. If the second were counted from the reply, the next poll would come only at 1.3 s.
  RunLoop::main().runFor(0.69);
  EXPECT_EQ(monitor->pollCount(), 1u);
  RunLoop::main().runFor(0.02);
  EXPECT_EQ(monitor->pollCount(), 2u);
  monitor->cancel();
}

TEST_F(MonitorDeviceStateTest, ACancelledMonitorIgnoresTheReplyAndStopsPolling) {
  serveStates({30});
  startMonitor();
  // The run loop has not turned since start(), so the reply cannot have been handled yet.
  monitor->cancel();
  RunLoop::main().runFor(5);
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_EQ(monitor->pollCount(), 1u);
  // The poll is counted when it starts, but the cancel may come before its request reaches the
  // server, so none or one is right.
  EXPECT_LE(server.requestCount(), 1u);
}

TEST_F(MonitorDeviceStateTest, ThePollerRefreshesTheRecordEvery45Seconds) {
  serveStates({40});
  const auto poller = SetupStatePoller::create(device, "Kestrelbox/1.0");
  poller->startPolling();
  // Starting does not poll at once: the first request is due after a full interval, at 45 s.
  RunLoop::main().runFor(44);
  EXPECT_EQ(server.requestCount(), 0u);
  RunLoop::main().runFor(1);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return device->setupState() == 40; }, 10));
  EXPECT_EQ(server.requestCount(), 1u);
  poller->poll();  // at once, keeping the schedule
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 2; }, 10));
  RunLoop::main().runFor(45);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 3; }, 10));
  poller->stopPolling();
  EXPECT_EQ(poller->deviceInfoPoller(), nullptr);
  // 100 s is more than two intervals, so an unchanged count means that the timer is gone and not
  // merely late.
  RunLoop::main().runFor(100);
  EXPECT_EQ(server.requestCount(), 3u);
}

}  // namespace
