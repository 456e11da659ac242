/*
 * Checks service discovery at two levels: the adapter that lets the Avahi client library run its
 * watches and timeouts on the platform's run loop, and the browser built for applications. The
 * adapter tests call Avahi's function table directly, as the library would, and turn the loop to
 * see which callbacks fire. The browser test confirms that a failed search reaches the delegate
 * from the loop and that the browser can be destroyed afterwards.
 */
#include "platform/net/ServiceBrowser.h"

#include <avahi-common/watch.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <optional>

#include "internal/AvahiRunLoopPoll.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/ProcessSystemBus.h"

namespace {

using platform::RunLoop;

// Owns both ends for one test: fds[0] is read, fds[1] is written.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
};

// Passed to the C callbacks as userdata, since they cannot capture. It has to outlive the watches
// and timeouts that point at it.
struct PollRecord {
  const AvahiPoll* api = nullptr;
  int reads = 0;
  int timeouts = 0;
  AvahiWatchEvent seen = static_cast<AvahiWatchEvent>(0);
};

TEST(AvahiRunLoopPollTest, WatchesReportReadinessUntilFreed) {
  platform::AvahiRunLoopPoll poll(RunLoop::main());
  PollRecord record{poll.poll()};
  Pipe p;
  auto* watch = record.api->watch_new(
      record.api, p.fds[0], AVAHI_WATCH_IN,
      [](AvahiWatch* w, int fd, AvahiWatchEvent events, void* userdata) {
        auto& r = *static_cast<PollRecord*>(userdata);
        char byte;
        // Taking the byte out makes the descriptor unreadable again; left in the pipe, it would
        // make the watch fire once more.
        ASSERT_EQ(read(fd, &byte, 1), 1);
        r.seen = r.api->watch_get_events(w);
        EXPECT_EQ(events, r.seen);
        ++r.reads;
      },
      &record);
  ASSERT_EQ(write(p.fds[1], "x", 1), 1);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return record.reads == 1; }, 5));
  EXPECT_EQ(record.seen, AVAHI_WATCH_IN);

  // An empty event mask pauses the watch without freeing it. The byte "y" stays in the pipe, so
  // restoring the mask below delivers it with no further write.
  record.api->watch_update(watch, static_cast<AvahiWatchEvent>(0));
  ASSERT_EQ(write(p.fds[1], "y", 1), 1);
  RunLoop::main().runReady();
  EXPECT_EQ(record.reads, 1);
  record.api->watch_update(watch, AVAHI_WATCH_IN);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return record.reads == 2; }, 5));

  // After this the byte "z" is readable but must reach nobody.
  record.api->watch_free(watch);
  ASSERT_EQ(write(p.fds[1], "z", 1), 1);
  RunLoop::main().runReady();
  EXPECT_EQ(record.reads, 2);
}

TEST(AvahiRunLoopPollTest, TimeoutsFireOnceAndMayFreeThemselves) {
  platform::AvahiRunLoopPoll poll(RunLoop::main());
  PollRecord record{poll.poll()};
  struct timeval now {};
  gettimeofday(&now, nullptr);
  // A null time creates the timeout disarmed; it counts nothing until timeout_update() gives it a
  // time.
  auto* disabled = record.api->timeout_new(
      record.api, nullptr, [](AvahiTimeout*, void* u) { ++static_cast<PollRecord*>(u)->timeouts; },
      &record);
  // The returned pointer is not kept because the callback frees the timeout itself.
  record.api->timeout_new(
      record.api, &now,
      [](AvahiTimeout* t, void* u) {
        auto& r = *static_cast<PollRecord*>(u);
        ++r.timeouts;
        // Frees the timeout while its own callback is running, so the adapter must not touch it
        // after the callback returns.
        r.api->timeout_free(t);
      },
      &record);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return record.timeouts == 1; }, 5));
  RunLoop::main().runReady();
  EXPECT_EQ(record.timeouts, 1);

  // The time is already past, so arming makes the timeout due on the next turn of the loop.
  record.api->timeout_update(disabled, &now);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return record.timeouts == 2; }, 5));
  // Armed and due, then freed before the loop turns: the pending expiry must be dropped, and the
  // count stays at 2.
  record.api->timeout_update(disabled, &now);
  record.api->timeout_free(disabled);
  RunLoop::main().runReady();
  EXPECT_EQ(record.timeouts, 2);
}

// Keeps only the search error; the other callbacks are empty because the interface requires them.
struct RecordingDelegate : platform::ServiceBrowserDelegate {
  std::optional<platform::Error> searchError;
  void serviceBrowserDidFindService(const platform::NetService&) override {}
  void serviceBrowserDidRemoveService(const platform::NetService&) override {}
  void serviceBrowserDidNotSearch(const platform::Error& error) override { searchError = error; }
  void serviceBrowserDidStopSearch() override {}
  void serviceDidResolve(const platform::NetServiceRecord&) override {}
  void serviceDidNotResolve(const platform::NetService&, const platform::Error&) override {}
  void serviceDidUpdateTXTRecord(const platform::NetServiceRecord&) override {}
  void serviceDidStop(const platform::NetServiceRecord&) override {}
};

// Points the client at the process's bus address while no bus runs there, so no daemon can
// answer.
TEST(AvahiServiceBrowserTest, ReportsFailureWithoutDaemon) {
  const kbtest::ProcessSystemBus noBus;
  auto delegate = std::make_shared<RecordingDelegate>();
  auto browser = platform::ServiceBrowser::defaultFactory()(delegate);
  browser->searchForServices("_veltraplix._tcp", "local");
  EXPECT_FALSE(delegate->searchError);  // reported from the loop, not from inside the call
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->searchError.has_value(); }, 5));
  // Resolving after the failed search must be tolerated, and so must destroying the browser
  // straight after. The final turn of the loop would run any work still queued for it.
  browser->resolve({"x", "_veltraplix._tcp", "local", 1, 0}, 3.0);
  browser.reset();
  RunLoop::main().runReady();
}

}  // namespace
