// The app's web screens in the real program, looked at from outside the way a user sees them:
// on a virtual display inside its own session bus and network namespace (where no page on the
// internet can be reached), with clicks injected by xdotool and the window's pixels read back.
// Real time is measured here on purpose: the display, the bus and the web processes run on
// their own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OfflineDesktopTest.h"
#include "ProgramWindow.h"
#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"

namespace {

using kbtest::ChildProcess;
using kbtest::DeviceArea;
using platform::Image;

bool isLinkBlue(const Image::Pixel& p) {
  return p.blue > 200 && p.red < 90 && std::abs(p.red - p.green) < 12;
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
    app_ = session.run(command);
    ASSERT_TRUE(app_->waitForOutput(firstScreen, 30)) << app_->output();
    window_ = kbtest::ProgramWindow::await(session);
    ASSERT_TRUE(window_);
  }

  // Clicks the side panel's button until the panel has slid open (wrapped as start is).
  void openSidePanel() {
    const auto panelOpen = [](const Image& window, const DeviceArea& area) {
      const auto header = window.pixelAt(area.x + 250, area.y + 40);
      const auto rest = window.pixelAt(area.x + 310, area.y + 300);
      return header.blue > 200 && header.red < 120 && rest.red < 200;
    };
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      ASSERT_TRUE(window_->click(29, 51));
      opened = window_->awaitPicture(panelOpen, 5) != nullptr;
    }
    ASSERT_TRUE(opened) << app_->output();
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
  // The page's links, in the page's own blue, between the title bar and the buttons.
  const auto shown = window_->awaitPicture(
      [](const Image& window, const DeviceArea& area) {
        int blue = 0;
        for (int y = area.y + 90; y < area.y + 430; ++y)
          for (int x = area.x; x < area.x + DeviceArea::kWidth; ++x)
            if (isLinkBlue(window.pixelAt(x, y))) ++blue;
        return blue > 20;
      },
      30);
  EXPECT_TRUE(shown) << app_->output();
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

  // OK, at the bottom of the dialog's box: its lowest white row over the dimmed screen.
  const DeviceArea area = DeviceArea::of(*failed);
  int bottom = DeviceArea::kHeight - 1;
  while (bottom > 284 && !isWhite(area.at(*failed, 160, bottom))) --bottom;
  ASSERT_TRUE(window_->click(160, bottom - 20));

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
