// The desktop host's frames for real: a program whose only animation turns a mask, on a virtual
// display inside its own session bus, its window's pixels read back from the display. Real time
// is measured here on purpose: the display and the bus run on their own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"

namespace platform {
namespace {

using kbtest::awaitOutputMatch;
using kbtest::ChildProcess;

struct SurfaceRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class HostFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string output;
    ASSERT_TRUE(session.startDisplay(output)) << output;
    demo_ = session.run({HOST_SPINNER_DEMO_PATH, framePath()});
    const auto ready = awaitOutputMatch(
        *demo_, std::regex("ready spinner=(\\d+),(\\d+),(\\d+),(\\d+)\\n"), output, 20);
    ASSERT_TRUE(ready) << demo_->output();
    spinner_ = {std::stoi((*ready)[1]), std::stoi((*ready)[2]), std::stoi((*ready)[3]),
                std::stoi((*ready)[4])};
    auto search = session.run({"xdotool", "search", "--sync", "--name", "Host Spinner Demo"});
    ASSERT_EQ(search->waitForExit(10), 0) << search->output();
    window_ = search->output().substr(0, search->output().find('\n'));
  }

  std::string framePath() const { return (session.root() / "frame.png").string(); }

  // The window as the display shows it now; null when the capture failed.
  std::shared_ptr<const Image> windowPicture() const {
    const std::string path = (session.root() / "window.png").string();
    if (session.run({WINDOW_CAPTURE_PATH, window_, path})->waitForExit(20) != 0) return nullptr;
    return Image::withContentsOfFile(path);
  }

  // The spinner's pixels as the display shows them now; empty when the capture failed.
  std::optional<std::vector<Image::Pixel>> spinnerPixels() const {
    const auto picture = windowPicture();
    if (!picture || picture->pixelWidth() < spinner_.right ||
        picture->pixelHeight() < spinner_.bottom)
      return std::nullopt;
    std::vector<Image::Pixel> pixels;
    for (int y = spinner_.top; y < spinner_.bottom; ++y)
      for (int x = spinner_.left; x < spinner_.right; ++x) pixels.push_back(picture->pixelAt(x, y));
    return pixels;
  }

  kbtest::DesktopSession session;
  std::unique_ptr<ChildProcess> demo_;
  SurfaceRect spinner_;
  std::string window_;
};

std::string bytesOf(const std::vector<Image::Pixel>& pixels) {
  std::string bytes;
  for (const auto& p : pixels)
    for (const std::uint8_t channel : {p.red, p.green, p.blue})
      bytes.push_back(static_cast<char>(channel));
  return bytes;
}

// A spinner that stood still once its first frames were drawn would show one picture only.
TEST_F(HostFramesTest, ASpinnerAloneKeepsTurningOnTheDisplay) {
  // However slow each capture is on a loaded machine, a turning spinner shows another picture
  // in the next one; one that stood still would show one or two in all.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  std::set<std::string> seen;
  while (seen.size() < 4 && Clock::now() < deadline) {
    const auto pixels = spinnerPixels();
    ASSERT_TRUE(pixels) << "no picture of the window";
    seen.insert(bytesOf(*pixels));
  }
  EXPECT_GE(seen.size(), 4u);
  demo_->write("quit\n");
  EXPECT_EQ(demo_->waitForExit(20), 0) << demo_->output();
}

// After each change has ended, the window shows the compositor's last frame, pixel for pixel:
// no part of an earlier frame is left on the display.
TEST_F(HostFramesTest, TheWindowShowsExactlyTheComposedFrameAfterEachChange) {
  for (const std::string change : {"stop", "slide", "fade", "rotate"}) {
    SCOPED_TRACE(change);
    std::string output;
    demo_->write(change + "\n");
    const auto still = awaitOutputMatch(
        *demo_, std::regex("still " + change + " (-?\\d+),(-?\\d+)\\n"), output, 20);
    ASSERT_TRUE(still) << demo_->output();
    const int left = std::stoi((*still)[1]);
    const int top = std::stoi((*still)[2]);
    const auto frame = Image::withContentsOfFile(framePath());
    const auto window = windowPicture();
    ASSERT_TRUE(frame && window);
    ASSERT_GE(window->pixelWidth(), left + frame->pixelWidth());
    ASSERT_GE(window->pixelHeight(), top + frame->pixelHeight());
    int wrong = 0;
    std::string first;
    for (int y = 0; y < frame->pixelHeight(); ++y) {
      for (int x = 0; x < frame->pixelWidth(); ++x) {
        const auto want = frame->pixelAt(x, y);
        const auto shown = window->pixelAt(left + x, top + y);
        if (want.red == shown.red && want.green == shown.green && want.blue == shown.blue) continue;
        if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
    EXPECT_EQ(wrong, 0) << "first at " << first;
  }
  demo_->write("quit\n");
  EXPECT_EQ(demo_->waitForExit(20), 0) << demo_->output();
}

// The window goes while the spinner turns and a fade runs: GTK takes the drawing area with it,
// and nothing of the host may touch the area afterwards.
TEST_F(HostFramesTest, EndingWhileFramesArePendingLeavesNoToolkitWarning) {
  demo_->write("quit\n");
  EXPECT_EQ(demo_->waitForExit(20), 0) << demo_->output();
  EXPECT_NE(demo_->output().find("bye\n"), std::string::npos) << demo_->output();
  EXPECT_FALSE(std::regex_search(demo_->output(), std::regex("-(CRITICAL|WARNING) \\*\\*")))
      << demo_->output();
}

}  // namespace
}  // namespace platform
