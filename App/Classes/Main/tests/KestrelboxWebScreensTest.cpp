// The app's web screens in the real program, looked at from outside the way a user sees them:
// on a virtual display inside its own session bus and network namespace (where no page on the
// internet can be reached), with clicks injected by xdotool and the window's pixels read back.
// Real time is measured here on purpose: the display, the bus and the web processes run on
// their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "MainTestSupport.h"
#include "OfflineDesktopTest.h"
#include "ProgramWindow.h"
#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/HeldProcess.h"

namespace {

using kbtest::ChildProcess;
using kbtest::DeviceArea;
using platform::Image;

bool isLinkBlue(const Image::Pixel& p) {
  return p.blue > 200 && p.red < 90 && std::abs(p.red - p.green) < 12;
}

// The terms page's links, in the page's own blue, between the title bar and the buttons.
bool showsTermsPage(const Image& window, const DeviceArea& area) {
  return area.count(window, 0, 90, DeviceArea::kWidth, 430, isLinkBlue) > 20;
}

bool isWhite(const Image::Pixel& p) {
  return p.red > 245 && p.green > 245 && p.blue > 245;
}

class KestrelboxWebScreensTest : public kbtest::OfflineDesktopTest {
 protected:
  // Starts the program and waits for its first screen and its window. A failure here returns
  // from the helper only: callers wrap it in ASSERT_NO_FATAL_FAILURE, so that the test ends
  // with its reason and never reaches a window that is not there.
  void start(const std::vector<std::string>& arguments, const std::string& firstScreen) {
    std::vector<std::string> command{KESTRELBOX_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_NO_FATAL_FAILURE(run(command, firstScreen));
  }

  // The same for a command that runs the program.
  void run(const std::vector<std::string>& command, const std::string& firstScreen) {
    app_ = session.run(command);
    ASSERT_TRUE(app_->waitForOutput(firstScreen, 60)) << app_->output();
    window_ = kbtest::ProgramWindow::await(session);
    ASSERT_TRUE(window_);
  }

  // Clicks the side panel's button and waits for the panel to have slid open (wrapped as start
  // is). One click: a second one could close a panel still on its way on a loaded machine.
  void openSidePanel() {
    const auto panelOpen = [](const Image& window, const DeviceArea& area) {
      const auto header = window.pixelAt(area.x + 250, area.y + 40);
      const auto rest = window.pixelAt(area.x + 310, area.y + 300);
      return header.blue > 200 && header.red < 120 && rest.red < 200;
    };
    ASSERT_TRUE(window_->click(29, 51));
    ASSERT_TRUE(window_->awaitPicture(panelOpen, 30)) << app_->output();
  }

  // Asks the program, not its session's keeper, to end (SIGTERM); false when it was not found.
  bool askToEnd() const {
    for (const auto& process : kbtest::HeldProcess::descendantsOf(app_->pid()))
      if (process.name() == "kestrelbox") return process.signal(SIGTERM);
    return false;
  }

  std::unique_ptr<ChildProcess> app_;
  std::optional<kbtest::ProgramWindow> window_;
};

// The dialog dims the whole screen, the page's area included.
bool dimmed(const Image& window, const DeviceArea& area, int x, int y) {
  const auto p = window.pixelAt(area.x + x, area.y + y);
  return p.red < 200 && p.green < 200 && p.blue < 200;
}

// The error dialog's box over the dimmed screen.
bool showsErrorDialog(const Image& window, const DeviceArea& area) {
  return dimmed(window, area, 160, 100) && isWhite(window.pixelAt(area.x + 160, area.y + 284));
}

TEST_F(KestrelboxWebScreensTest, TheTermsOfServiceShowTheirPage) {
  ASSERT_NO_FATAL_FAILURE(start({}, "kestrelbox: showing app state 1\n"));
  EXPECT_TRUE(window_->awaitPicture(showsTermsPage, 30)) << app_->output();
}

// The terms page's own text: its grey, neither the links' blue nor white.
bool isPageText(const Image::Pixel& p) {
  return p.red < 0x90 && std::abs(p.red - p.blue) < 12;
}

// The row of the dialog's OK: near the bottom of its box, whose lowest white row it finds.
int okRow(const Image& window, const DeviceArea& area) {
  int bottom = DeviceArea::kHeight - 1;
  while (bottom > 284 && !isWhite(area.at(window, 160, bottom))) --bottom;
  return bottom - 20;
}

// Under an alert the page stays where it was, dimmed as the rest of the screen: its text is
// darker than the dimmed page around it; after OK the page shows undimmed again.
TEST_F(KestrelboxWebScreensTest, ThePageShowsDimmedUnderTheAlertOfALinkNoProgramOpens) {
  ASSERT_NO_FATAL_FAILURE(start({}, "kestrelbox: showing app state 1\n"));
  const auto before = window_->awaitSettled(showsTermsPage, 30);
  ASSERT_TRUE(before) << app_->output();
  const DeviceArea area = DeviceArea::of(*before);
  // The page's text and a link, between the navigation bar and the buttons.
  std::vector<std::pair<int, int>> text;
  std::optional<std::pair<int, int>> link;
  for (int y = 70; y < 430; ++y) {
    for (int x = 0; x < DeviceArea::kWidth; ++x) {
      if (isPageText(area.at(*before, x, y))) text.emplace_back(x, y);
      if (!link && isLinkBlue(area.at(*before, x, y))) link.emplace(x, y);
    }
  }
  ASSERT_GT(text.size(), 200u) << "no text on the page";
  ASSERT_TRUE(link);
  // The page's margin, left of its first line.
  const int blankX = std::ranges::min_element(text)->first - 4;
  const int blankY = text.front().second;
  ASSERT_TRUE(isWhite(area.at(*before, blankX, blankY))) << "the page's margin";

  // No program on this desktop opens the link: an alert says so.
  ASSERT_TRUE(window_->click(link->first, link->second));
  const auto covered = window_->awaitSettled(showsErrorDialog, 30);
  ASSERT_TRUE(covered) << "no alert\n" << app_->output();
  const int background = area.at(*covered, blankX, blankY).red;
  EXPECT_NEAR(background, 0x7f, 8) << "the page's margin dimmed";
  // The text above the alert's box, each pixel where it was.
  int boxTop = 90;
  while (boxTop < DeviceArea::kHeight && !isWhite(area.at(*covered, 160, boxTop))) ++boxTop;
  int shown = 0;
  int missing = 0;
  for (const auto& [x, y] : text) {
    if (y >= boxTop) continue;
    ++shown;
    if (area.at(*covered, x, y).red + 0x20 > background) ++missing;
  }
  EXPECT_GT(shown, 200) << "the alert's box covers the page's text";
  EXPECT_EQ(missing, 0) << "of " << shown << " pixels of text";

  // OK: the page itself again, its text as before.
  ASSERT_TRUE(window_->click(160, okRow(*covered, area)));
  const auto after = window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) { return !dimmed(window, area, 6, 420); },
      30);
  ASSERT_TRUE(after) << "the alert stayed\n" << app_->output();
  int changed = 0;
  for (const auto& [x, y] : text)
    if (!isPageText(area.at(*after, x, y))) ++changed;
  EXPECT_EQ(changed, 0) << "of " << text.size() << " pixels of text";
}

// What the web engine's sandboxed processes say of the accessibility bus that the test's
// desktop leaves out on purpose (a user's desktop has one), taken out of a program's errors.
std::string withoutMissingAccessibilityBus(const std::string& errors) {
  static const std::regex missing(
      "\n\\*\\* \\(process:\\d+\\): WARNING \\*\\*: [0-9:.]+: "
      "(Failed to connect to bus|Can't connect to a11y bus): [^\n]*\n");
  return std::regex_replace(errors, missing, "");
}

// Started from a terminal, a desktop program writes nothing on standard error in normal use.
TEST_F(KestrelboxWebScreensTest, AFirstStartAcceptedAndTerminatedWritesNothingOnStandardError) {
  const auto errors = session.root() / "kestrelbox-stderr";
  // The leak checker's list of the suppressions it applied belongs to the test build.
  const char* leakOptions = std::getenv("LSAN_OPTIONS");
  ASSERT_NO_FATAL_FAILURE(
      run({"env",
           "LSAN_OPTIONS=" + std::string(leakOptions ? leakOptions : "") + ":print_suppressions=0",
           "sh", "-c", "exec \"$0\" 2>\"$1\"", KESTRELBOX_PATH, errors.string()},
          "kestrelbox: showing app state 1\n"));
  ASSERT_TRUE(window_->awaitPicture(showsTermsPage, 30)) << app_->output();
  ASSERT_TRUE(window_->click(160, 462));  // Accept
  EXPECT_TRUE(window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) { return !showsTermsPage(window, area); },
      30))
      << "the terms stayed";

  EXPECT_TRUE(askToEnd());
  EXPECT_EQ(app_->waitForExit(30), 0) << app_->output();
  EXPECT_TRUE(
      std::regex_search(maintest::readFile(session.root() / "config/kestrelbox/defaults.json"),
                        std::regex("\"AgreedToTermsOfService\": *true")));
  EXPECT_EQ(withoutMissingAccessibilityBus(maintest::readFile(errors)), "");
}

TEST_F(KestrelboxWebScreensTest, AnUnreachablePageEndsInAnErrorDialogDrawnAboveIt) {
  ASSERT_NO_FATAL_FAILURE(
      start({"kestrelbox://home?x-source=Other"}, "kestrelbox: showing app state 6\n"));
  // The side panel's "Learn" row: a page on the internet.
  ASSERT_NO_FATAL_FAILURE(openSidePanel());
  ASSERT_TRUE(window_->click(88, 159));

  // The dialog dims the whole screen, the page's area included, with its own box on top.
  const auto shown = window_->awaitPicture(showsErrorDialog, 90);
  ASSERT_TRUE(shown) << "no error dialog\n" << app_->output();
  const DeviceArea area = DeviceArea::of(*shown);
  for (int y = 140; y < 500; y += 10) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(dimmed(*shown, area, 6, y));
  }
  int white = 0;
  for (int y = 0; y < DeviceArea::kHeight; ++y)
    if (isWhite(shown->pixelAt(area.x + 160, area.y + y))) ++white;
  EXPECT_GT(white, 20) << "the dialog's box";
  EXPECT_LT(white, 300) << "a white page over the dimmed screen";
}

TEST_F(KestrelboxWebScreensTest, AnUnreachableSettingsPageLeavesNoLoadingTitle) {
  ASSERT_NO_FATAL_FAILURE(
      start({"kestrelbox://home?x-source=Other"}, "kestrelbox: showing app state 6\n"));
  ASSERT_NO_FATAL_FAILURE(openSidePanel());
  ASSERT_TRUE(window_->click(96, 303));  // Settings
  // The settings screen, once the panel has gone: nothing dimmed, the header not the panel's,
  // a white row under it (the idle screen has its dark bar there).
  ASSERT_TRUE(window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) {
        return !dimmed(window, area, 310, 300) && area.at(window, 250, 40).red > 200 &&
               isWhite(area.at(window, 160, 100));
      },
      30))
      << app_->output();
  ASSERT_TRUE(window_->click(28, 152));  // Help: a page on the internet
  const auto failed = window_->awaitSettled(showsErrorDialog, 90);
  ASSERT_TRUE(failed) << "no error dialog\n" << app_->output();

  ASSERT_TRUE(window_->click(160, okRow(*failed, DeviceArea::of(*failed))));

  // The blank page under a header whose title area holds no text (the loading text is dark).
  const auto dark = [](const Image::Pixel& p) { return p.red < 150; };
  const auto settled = window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) {
        return isWhite(area.at(window, 160, 300)) && isWhite(area.at(window, 160, 100));
      },
      30);
  ASSERT_TRUE(settled) << "the dialog stayed\n" << app_->output();
  EXPECT_EQ(DeviceArea::of(*settled).count(*settled, 60, 25, 260, 70, dark), 0);
}

}  // namespace
