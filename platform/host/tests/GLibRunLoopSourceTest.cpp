#include "platform/host/GLibRunLoopSource.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace platform {
namespace {

// Iterates GLib's default context, blocking, until done holds; a GLib timeout bounds the wait
// so that a loop that never wakes fails instead of hanging.
bool iterateUntil(const bool& done) {
  bool expired = false;
  const guint guard = g_timeout_add_seconds(
      10,
      +[](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(guard);
  return done;
}

class GLibRunLoopSourceTest : public ::testing::Test {
 protected:
  ScopedManualClock clock;
  RunLoop& loop = RunLoop::main();
};

TEST_F(GLibRunLoopSourceTest, GLibRunsPostsTimersAndDescriptorsOfTheLoop) {
  GLibRunLoopSource source(loop);

  bool posted = false;
  loop.post([&] { posted = true; });
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(posted);

  bool fired = false;
  auto timer = loop.postAfter(2, [&] { fired = true; });
  clock->advance(1.5);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(fired);
  clock->advance(0.5);
  EXPECT_TRUE(iterateUntil(fired));

  // Only the loop's descriptor can wake GLib here: nothing is posted and no timer is due.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  bool readable = false;
  auto watch = loop.watchFd(fds[0], kFdRead, [&](unsigned) {
    char byte;
    readable = read(fds[0], &byte, 1) == 1;
  });
  std::thread([&] { ASSERT_EQ(write(fds[1], "x", 1), 1); }).join();
  EXPECT_TRUE(iterateUntil(readable));
  watch.cancel();
  close(fds[0]);
  close(fds[1]);
}

TEST_F(GLibRunLoopSourceTest, APostFromAnotherThreadWakesGLib) {
  GLibRunLoopSource source(loop);
  bool ranOnMain = false;
  std::thread worker([&] { loop.post([&] { ranOnMain = isMainThread(); }); });
  EXPECT_TRUE(iterateUntil(ranOnMain));
  worker.join();
}

TEST_F(GLibRunLoopSourceTest, TellsOnlyWhenTheLoopRanSomething) {
  int told = 0;
  GLibRunLoopSource source(loop, [&] { ++told; });
  auto timer = loop.postAfter(2, [] {});
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  clock->advance(1);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(told, 0);

  loop.post([] {});
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(told, 1);
  clock->advance(1);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(told, 2);
}

// What a descriptor's callback changed may need a frame as much as what a task changed.
TEST_F(GLibRunLoopSourceTest, TellsAfterADescriptorsCallback) {
  int told = 0;
  GLibRunLoopSource source(loop, [&] { ++told; });
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  bool readable = false;
  auto watch = loop.watchFd(fds[0], kFdRead, [&](unsigned) {
    char byte;
    readable = read(fds[0], &byte, 1) == 1;
  });
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(told, 0);

  // Nothing is posted and no timer is scheduled: the byte alone wakes the loop.
  std::thread([&] { ASSERT_EQ(write(fds[1], "x", 1), 1); }).join();
  EXPECT_TRUE(iterateUntil(readable));
  EXPECT_EQ(told, 1);
  watch.cancel();
  close(fds[0]);
  close(fds[1]);
}

// GLib's polls while the test runs, and how many of them found a descriptor ready.
struct PollCount {
  int ready = 0;
};
PollCount* countedPolls = nullptr;

gint countingPoll(GPollFD* fds, guint count, gint timeout) {
  const gint result = g_poll(fds, count, timeout);
  if (result > 0 && countedPolls) ++countedPolls->ready;
  return result;
}

TEST_F(GLibRunLoopSourceTest, RunningTheLoopLeavesGLibNothingToWakeFor) {
  GLibRunLoopSource source(loop);
  GMainContext* context = g_main_context_default();
  const GPollFunc plain = g_main_context_get_poll_func(context);
  PollCount polls;
  countedPolls = &polls;
  g_main_context_set_poll_func(context, countingPoll);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  polls = {};

  // A timer's fire, as the device search's each second: one dispatch and nothing after it. A
  // descriptor found ready afterwards would be a wake-up that GLib gave itself.
  bool fired = false;
  auto timer = loop.postAfter(1, [&] { fired = true; });
  clock->advance(1);
  g_main_context_iteration(nullptr, FALSE);
  ASSERT_TRUE(fired);
  polls = {};
  g_main_context_iteration(nullptr, FALSE);
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(polls.ready, 0);

  g_main_context_set_poll_func(context, plain);
  countedPolls = nullptr;
}

TEST_F(GLibRunLoopSourceTest, ADestroyedSourceNoLongerRunsTheLoop) {
  std::optional<GLibRunLoopSource> source(std::in_place, loop);
  source.reset();
  bool posted = false;
  loop.post([&] { posted = true; });
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(posted);
  loop.runReady();
  EXPECT_TRUE(posted);
}

}  // namespace
}  // namespace platform
