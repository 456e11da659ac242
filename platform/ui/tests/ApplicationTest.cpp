/*
 * Checks how an application object reports changes to its status bar, orientation and running
 * state, and how it hands URLs to a launcher. The fixture installs a phone screen and a shared
 * application before each test and removes both afterwards, because these are process-wide. Status
 * bar news is read from the default notification centre through a small log of text lines, while
 * background and foreground news comes from the fixture's own centre. Direct observers are tested
 * beside the notifications, and calls that change nothing must stay silent.
 */
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Every notification of the given names on the default centre, as "name value" lines.
class StatusBarLog {
 public:
  StatusBarLog() {
    for (const char* name : {kApplicationWillChangeStatusBarOrientationNotification,
                             kApplicationDidChangeStatusBarOrientationNotification,
                             kApplicationWillChangeStatusBarFrameNotification,
                             kApplicationDidChangeStatusBarFrameNotification}) {
      // The callback keeps a pointer to this log, so the log must stay at one address for as long
      // as its tokens are held.
      tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
          name, [this](const Notification& n) { lines.push_back(describe(n)); }));
    }
  }

  std::vector<std::string> lines;

 private:
  // A key missing from the notification adds nothing, so one formatter serves both kinds: an
  // orientation gives "name 3", a frame gives "name 320x20". Sizes are cut to whole points.
  static std::string describe(const Notification& n) {
    std::string line = n.name();
    if (const auto* o =
            n.userInfoValue<InterfaceOrientation>(kApplicationStatusBarOrientationUserInfoKey)) {
      line += " " + std::to_string(static_cast<int>(*o));
    }
    if (const auto* r = n.userInfoValue<Rect>(kApplicationStatusBarFrameUserInfoKey)) {
      line += " " + std::to_string(static_cast<int>(r->width())) + "x" +
              std::to_string(static_cast<int>(r->height()));
    }
    return line;
  }

  // Declared after `lines`, so the tokens are destroyed before the vector that the callbacks write
  // to.
  std::vector<NotificationToken> tokens_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() {
    Screen::setMain(std::make_shared<Screen>(PlatformProfile::phone()));
    Application::setShared(application);
  }
  ~ApplicationTest() override {
    // Undoes the constructor in reverse order, so no later test finds this application or screen
    // still installed.
    Application::setShared(nullptr);
    Screen::setMain(nullptr);
  }

  // Declaration order matters: the lifecycle is built on the centre, the application on the
  // lifecycle, and `app` refers to the application. All of them exist before the constructor body
  // sets the main screen.
  NotificationCenter center;
  ApplicationLifecycle lifecycle{center};
  std::shared_ptr<Application> application = std::make_shared<Application>(lifecycle);
  Application& app = *application;
};

TEST_F(ApplicationTest, HidingTheStatusBarTellsTheNewFrameBeforeAndTheOldAfter) {
  StatusBarLog log;
  std::vector<bool> told;
  const auto token = app.observeStatusBarHidden([&](bool hidden) { told.push_back(hidden); });
  EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 320, 20));

  app.setStatusBarHidden(true);
  app.setStatusBarHidden(true);  // no change, no news
  EXPECT_EQ(app.statusBarFrame(), Rect::zero());
  app.setStatusBarHidden(false);

  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  // Three calls give only two pairs, as the repeated hide is silent. In each pair the "will" line
  // carries the frame to come and the "did" line the frame just left: hiding gives 0x0, then
  // 320x20.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "ApplicationWillChangeStatusBarFrameNotification 0x0",
                           "ApplicationDidChangeStatusBarFrameNotification 320x20",
                           "ApplicationWillChangeStatusBarFrameNotification 320x20",
                           "ApplicationDidChangeStatusBarFrameNotification 0x0",
                       }));
}

TEST_F(ApplicationTest, StatusBarStyleIsObservable) {
  std::vector<StatusBarStyle> told;
  const auto token = app.observeStatusBarStyle([&](StatusBarStyle s) { told.push_back(s); });
  app.setStatusBarStyle(StatusBarStyle::LightContent, true);
  app.setStatusBarStyle(StatusBarStyle::LightContent);
  EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
  EXPECT_EQ(told, std::vector<StatusBarStyle>{StatusBarStyle::LightContent});
}

TEST_F(ApplicationTest, RotationTurnsScreenWindowsAndStatusBar) {
  const auto window = Window::make();
  window->makeKeyAndVisible();
  // Never made visible, to show that rotation resizes such windows too.
  const auto hidden = Window::make();
  StatusBarLog log;

  app.rotate(InterfaceOrientation::LandscapeLeft);

  EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(Screen::main()->bounds(), Rect(0, 0, 568, 320));
  EXPECT_EQ(window->frame(), Rect(0, 0, 568, 320));
  EXPECT_EQ(hidden->frame(), Rect(0, 0, 568, 320));
  EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 568, 20));
  // The same rule as for frames: "will" names the new orientation, 3, and "did" the old one, 1.
  // Both "will" lines come before either "did" line.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "ApplicationWillChangeStatusBarOrientationNotification 3",
                           "ApplicationWillChangeStatusBarFrameNotification 568x20",
                           "ApplicationDidChangeStatusBarOrientationNotification 1",
                           "ApplicationDidChangeStatusBarFrameNotification 320x20",
                       }));

  log.lines.clear();
  app.rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ApplicationTest, BackgroundAndForegroundPostOnceEachWithTheState) {
  std::vector<std::string> seen;
  const auto background =
      center.addObserver(kApplicationDidEnterBackgroundNotification, [&](const Notification&) {
        // The state is read inside the callback, so the test sees what an observer would see at
        // the moment of posting, not the state after the call returns.
        seen.push_back("background " + std::to_string(static_cast<int>(app.applicationState())));
      });
  const auto foreground =
      center.addObserver(kApplicationWillEnterForegroundNotification, [&](const Notification&) {
        seen.push_back("foreground " + std::to_string(static_cast<int>(app.applicationState())));
      });

  app.enterForeground();  // already there: nothing
  app.enterBackground();
  app.enterBackground();
  EXPECT_EQ(app.applicationState(), ApplicationState::Background);
  app.enterForeground();
  EXPECT_EQ(app.applicationState(), ApplicationState::Active);

  // 2 = background, 1 = inactive (on the way to the foreground).
  EXPECT_EQ(seen, (std::vector<std::string>{"background 2", "foreground 1"}));
}

class RecordingLauncher final : public UrlLauncher {
 public:
  bool canOpenUrl(const std::string& url) override { return url.starts_with("https:"); }
  std::vector<std::string> opened;

 protected:
  std::optional<Error> launch(const std::string& url) override {
    // Recorded before the URL is judged, so refused links show up in `opened` as well.
    opened.push_back(url);
    if (canOpenUrl(url)) return std::nullopt;
    return Error::make(kErrorDomain, kNoProgram, "No program opens veltraapp links.");
  }
};

TEST_F(ApplicationTest, UrlsGoToTheSharedLauncher) {
  const auto launcher = std::make_shared<RecordingLauncher>();
  UrlLauncher::setShared(launcher);
  EXPECT_TRUE(app.canOpenURL("https://example.com/learn"));
  EXPECT_FALSE(app.canOpenURL("veltraapp://x"));
  EXPECT_TRUE(app.openURL("https://example.com/learn"));
  // A marker value: a successful open must leave the caller's error as it was, and only a failure
  // may overwrite it.
  Error error(Error::make("Untouched", 0, ""));
  EXPECT_TRUE(app.openURL("https://example.com/learn", &error));
  EXPECT_EQ(error.domain(), "Untouched");
  EXPECT_FALSE(app.openURL("veltraapp://x", &error));
  EXPECT_EQ(error, Error(UrlLauncher::kErrorDomain, UrlLauncher::kNoProgram));
  EXPECT_EQ(error.localizedDescription(), "No program opens veltraapp links.");
  EXPECT_EQ(launcher->opened,
            (std::vector<std::string>{"https://example.com/learn", "https://example.com/learn",
                                      "veltraapp://x"}));
  // The launcher is shared by the whole process and the fixture does not reset it, so the test has
  // to.
  UrlLauncher::setShared(nullptr);
}

}  // namespace
}  // namespace platform
