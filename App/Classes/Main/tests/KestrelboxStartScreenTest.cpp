// The start screen in the real program, where no device answers, looked at from outside as a
// user sees it: on a virtual display inside its own session bus and network namespace, turned
// with the window's menu, its pixels read back. Real time is measured here on purpose: the
// display and the bus run on their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OfflineDesktopTest.h"
#include "ProgramWindow.h"
#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"

namespace startscreentest {
namespace {

using kbtest::DeviceArea;
using kbtest::isBlue;
using kbtest::isDark;
using platform::Image;

// The longest run of pixels in a row of the device's screen that pass the test.
int longestRun(const Image& w, const DeviceArea& a, int y, int left, int right,
               bool (*test)(const Image::Pixel&)) {
  int longest = 0;
  for (int x = left, run = 0; x < right; ++x) {
    run = test(a.at(w, x, y)) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

struct Box {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// The blue filled "Set up a new Kestrelbox" button: the rows crossed by a blue run of 200
// points, and that run's extent.
std::optional<Box> filledButton(const Image& w, const DeviceArea& a, int width, int height) {
  std::optional<Box> box;
  for (int y = 0; y < height; ++y) {
    if (longestRun(w, a, y, 0, width, isBlue) < 200) continue;
    int left = 0;
    while (!isBlue(a.at(w, left, y))) ++left;
    int right = width;
    while (!isBlue(a.at(w, right - 1, y))) --right;
    if (!box) box = Box{left, right, y, y};
    box->bottom = y;
  }
  return box;
}

// The device picture's lowest row: the last crossed by a dark run of 60 points; text has none.
int pictureBottom(const Image& w, const DeviceArea& a, int width, int height) {
  int bottom = 0;
  for (int y = 0; y < height; ++y)
    if (longestRun(w, a, y, 0, width, isDark) >= 60) bottom = y;
  return bottom;
}

class KestrelboxStartScreenTest : public kbtest::OfflineDesktopTest {
 protected:
  // Terms accepted and the idle-screen welcome seen: the program starts on the start screen.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OfflineDesktopTest::SetUp());
    const auto settings = session.root() / "config" / "kestrelbox";
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "defaults.json")
        << R"({"AgreedToTermsOfService": true, "HasSeenHalcrestWelcomeScreen": true})";
    std::vector<std::string> command{"env"};
    for (const auto& setting : environment()) command.push_back(setting);
    command.push_back(KESTRELBOX_PATH);
    app_ = session.run(command);
    ASSERT_TRUE(app_->waitForOutput("kestrelbox: showing app state 2\n", 60)) << app_->output();
    window_ = kbtest::ProgramWindow::await(session);
    ASSERT_TRUE(window_);
  }

  // The screen with nothing found, settled, on a device screen of the size (turned when wider
  // than tall); null when it did not come.
  std::shared_ptr<const Image> awaitWelcome(int width, int height) const {
    return window_->awaitSettled(
        [&](const Image& w, const DeviceArea&) {
          return (w.pixelWidth() > w.pixelHeight()) == (width > height) &&
                 filledButton(w, DeviceArea::of(w, width, height), width, height);
        },
        60);
  }

  // What the program is started with besides the session's own settings.
  virtual std::vector<std::string> environment() const { return {}; }

  std::unique_ptr<kbtest::ChildProcess> app_;
  std::optional<kbtest::ProgramWindow> window_;
};

// On the small phone turned either way, the heading and the whole message stand above the
// buttons in their column (as many dark pixels as upright, none of the picture), nothing dark
// shows behind or beside the buttons, and the second button is on the screen under the first.
TEST_F(KestrelboxStartScreenTest, OnAPhoneOnItsSideTheWholeMessageStandsClearOfTheButtons) {
  ASSERT_TRUE(window_->chooseFromMenu("320 × 480"));
  const auto portrait = awaitWelcome(320, 480);
  ASSERT_TRUE(portrait) << app_->output();
  const DeviceArea portraitArea = DeviceArea::of(*portrait, 320, 480);
  const auto portraitButton = filledButton(*portrait, portraitArea, 320, 480);
  const int textTop = pictureBottom(*portrait, portraitArea, 320, 480) + 1;
  const int uprightText =
      portraitArea.count(*portrait, 0, textTop, 320, portraitButton->top, isDark);
  ASSERT_GT(uprightText, 300) << "no welcome text upright";

  const auto expectClear = [&](const char* way) {
    const auto picture = awaitWelcome(480, 320);
    ASSERT_TRUE(picture) << way << ": no welcome\n" << app_->output();
    const DeviceArea area = DeviceArea::of(*picture, 480, 320);
    const auto button = *filledButton(*picture, area, 480, 320);
    const int left = button.left - 12;
    const int right = button.right + 12;
    // Below the navigation bar, in the buttons' column.
    constexpr int kContentTop = 60;
    const int text = area.count(*picture, left, kContentTop, right, button.top, isDark);
    EXPECT_NEAR(text, uprightText, uprightText / 10) << way << ": not the whole message";
    for (int y = kContentTop; y < button.top; ++y)
      ASSERT_LT(longestRun(*picture, area, y, left, right, isDark), 40)
          << way << ": the picture in the text's column at " << y;
    EXPECT_EQ(area.count(*picture, left, button.top, right, 320, isDark), 0)
        << way << ": text behind or beside the buttons";
    // The second button's blue title, under the first and above the screen's foot.
    EXPECT_GT(area.count(*picture, button.left, button.bottom + 10, button.right, 310, isBlue), 100)
        << way << ": no second button";
    EXPECT_EQ(area.count(*picture, 0, 310, 480, 320, isBlue), 0)
        << way << ": the second button runs off the screen";
  };

  ASSERT_TRUE(window_->chooseFromMenu("Rotate Left"));
  expectClear("left");
  ASSERT_TRUE(window_->chooseFromMenu("Rotate Right"));
  ASSERT_TRUE(awaitWelcome(320, 480));
  ASSERT_TRUE(window_->chooseFromMenu("Rotate Right"));
  expectClear("right");

  EXPECT_TRUE(askToEnd(*app_));
  EXPECT_EQ(app_->waitForExit(30), 0) << app_->output();
}

// On a phone, whose app does not stand upside down, each Rotate turns the window between
// portrait and landscape, and Rotate Left turns back what Rotate Right turned.
TEST_F(KestrelboxStartScreenTest, OnAPhoneEachRotateTurnsTheWindow) {
  ASSERT_TRUE(awaitWelcome(320, 568)) << app_->output();
  const struct {
    const char* item;
    int width;
    int height;
  } presses[] = {{"Rotate Right", 568, 320},
                 {"Rotate Right", 320, 568},
                 {"Rotate Right", 568, 320},
                 {"Rotate Left", 320, 568},
                 {"Rotate Left", 568, 320}};
  for (const auto& press : presses) {
    ASSERT_TRUE(window_->chooseFromMenu(press.item));
    ASSERT_TRUE(awaitWelcome(press.width, press.height))
        << press.item << " to " << press.width << "x" << press.height << "\n"
        << app_->output();
  }

  EXPECT_TRUE(askToEnd(*app_));
  EXPECT_EQ(app_->waitForExit(30), 0) << app_->output();
}

// The same start with the computer's Wi-Fi link simulated by a file the test writes, on no
// network at first: a desktop user joins the device's hotspot from the desktop's own menu while
// the window stays open.
class KestrelboxWifiJoinTest : public KestrelboxStartScreenTest {
 protected:
  std::vector<std::string> environment() const override {
    return {"KB_SIMULATED_WIFI_FILE=" + wifiFile().string()};
  }
  std::filesystem::path wifiFile() const { return session.root() / "wifi"; }
  // Replaced whole, as a link changes at once.
  void join(const std::string& network) const {
    const auto next = session.root() / "wifi.new";
    std::ofstream(next) << network << "\n";
    std::filesystem::rename(next, wifiFile());
  }
};

// "No Kestrelbox was found", "Set up a new Kestrelbox", the help asks to join the device's
// network; once the link has joined it, the set-up begins, with no minimise or other window.
TEST_F(KestrelboxWifiJoinTest, TheHelpGivesWayToTheSetUpOnceTheLinkJoinsTheHotspot) {
  const auto welcome = awaitWelcome(320, 568);
  ASSERT_TRUE(welcome) << app_->output();
  const auto button = *filledButton(*welcome, DeviceArea::of(*welcome), 320, 568);
  ASSERT_TRUE(window_->click((button.left + button.right) / 2, (button.top + button.bottom) / 2));
  const auto help = window_->awaitSettled(
      [](const Image& w, const DeviceArea& a) { return !filledButton(w, a, 320, 568); }, 30);
  ASSERT_TRUE(help) << "no help page\n" << app_->output();

  // The set-up's intro shows the device's picture, which the help page has not.
  const auto showsIntro = [](const Image& w, const DeviceArea& a) {
    return pictureBottom(w, a, 320, 568) > 0;
  };
  ASSERT_FALSE(showsIntro(*help, DeviceArea::of(*help)));
  // Another network first: nothing changes.
  join("10:20:30:40:50:60,Home");
  EXPECT_FALSE(window_->awaitPicture(showsIntro, 5)) << app_->output();
  join("FA:8F:CA:00:12:AB,Living Room");
  // Its spinner turns while it asks the device, which this namespace does not have.
  EXPECT_TRUE(window_->awaitPicture(showsIntro, 30)) << "the help page stayed\n" << app_->output();

  EXPECT_TRUE(askToEnd(*app_));
  EXPECT_EQ(app_->waitForExit(30), 0) << app_->output();
}

}  // namespace
}  // namespace startscreentest
