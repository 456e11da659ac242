/*
 * Checks which notifications the application lifecycle posts, and in what order, as it moves
 * between foreground, background and termination. The fixture gives a test its own centre, a
 * lifecycle posting there and an observer that records names, so a test makes its calls and then
 * compares the whole list. One test uses the shared lifecycle and the default centre instead.
 */
#include "platform/core/ApplicationLifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ApplicationLifecycle;
using platform::Notification;
using platform::NotificationCenter;

class ApplicationLifecycleTest : public ::testing::Test {
 protected:
  // Member order matters: the callback appends to this list, and the token and the lifecycle are
  // both initialised from the centre, so the centre has to come before them.
  std::vector<std::string> posted;
  NotificationCenter center;
  platform::NotificationToken token =
      center.addObserver("", [this](const Notification& n) { posted.push_back(n.name()); });
  ApplicationLifecycle lifecycle{center};
};

TEST_F(ApplicationLifecycleTest, PostsEachChangeOnce) {
  EXPECT_FALSE(lifecycle.isInBackground());
  lifecycle.enterForeground();  // already there
  lifecycle.enterBackground();
  lifecycle.enterBackground();
  EXPECT_TRUE(lifecycle.isInBackground());
  lifecycle.enterForeground();
  lifecycle.terminate();
  lifecycle.enterForeground();  // nothing comes back from termination
  // Seven calls are made but only three post: the first enterForeground, the second
  // enterBackground and the enterForeground after termination change nothing.
  EXPECT_EQ(posted, (std::vector<std::string>{platform::kApplicationDidEnterBackgroundNotification,
                                              platform::kApplicationWillEnterForegroundNotification,
                                              platform::kApplicationWillTerminateNotification}));
  EXPECT_EQ(lifecycle.state(), ApplicationLifecycle::State::kTerminating);
}

TEST(ApplicationLifecycleSharedTest, PostsOnTheDefaultCenter) {
  std::vector<std::string> posted;
  auto token = NotificationCenter::defaultCenter().addObserver(
      "", [&](const Notification& n) { posted.push_back(n.name()); });
  // The shared lifecycle outlives this test, so the pair of calls also leaves it in the foreground
  // again.
  ApplicationLifecycle::shared().enterBackground();
  ApplicationLifecycle::shared().enterForeground();
  EXPECT_EQ(posted,
            (std::vector<std::string>{platform::kApplicationDidEnterBackgroundNotification,
                                      platform::kApplicationWillEnterForegroundNotification}));
}

TEST_F(ApplicationLifecycleTest, MemoryWarningPostsInAnyStateWithoutMoving) {
  lifecycle.enterBackground();
  lifecycle.receiveMemoryWarning();
  lifecycle.receiveMemoryWarning();
  // Unlike a repeated state change, a repeated warning posts again.
  EXPECT_EQ(posted,
            (std::vector<std::string>{platform::kApplicationDidEnterBackgroundNotification,
                                      platform::kApplicationDidReceiveMemoryWarningNotification,
                                      platform::kApplicationDidReceiveMemoryWarningNotification}));
  EXPECT_TRUE(lifecycle.isInBackground());
}

// The user coming back to the window counts only while the app runs in the foreground.
TEST_F(ApplicationLifecycleTest, BecomingActivePostsOnlyInTheForeground) {
  lifecycle.becomeActive();
  lifecycle.enterBackground();
  lifecycle.becomeActive();
  lifecycle.enterForeground();
  lifecycle.becomeActive();
  lifecycle.terminate();
  lifecycle.becomeActive();
  // Of the four becomeActive calls, the first and third post; the second falls in the background
  // and the fourth after termination.
  EXPECT_EQ(posted, (std::vector<std::string>{platform::kApplicationDidBecomeActiveNotification,
                                              platform::kApplicationDidEnterBackgroundNotification,
                                              platform::kApplicationWillEnterForegroundNotification,
                                              platform::kApplicationDidBecomeActiveNotification,
                                              platform::kApplicationWillTerminateNotification}));
}

}  // namespace
