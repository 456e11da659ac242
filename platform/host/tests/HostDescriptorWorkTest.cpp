// What the program changes in a watched descriptor's callback reaches the desktop host's window
// with no other work after it: a program on a virtual display inside its own session bus, its
// window's pixels read back from the display. Real time is measured here on purpose: the display
// and the bus run on their own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"

namespace platform {
namespace {

using kbtest::awaitOutputMatch;
using kbtest::ChildProcess;

constexpr Image::Pixel kGreen{0x20, 0xa0, 0x50, 255};

bool isGreen(const Image::Pixel& p) {
  auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
  return close(p.red, kGreen.red) && close(p.green, kGreen.green) && close(p.blue, kGreen.blue);
}

class HostDescriptorWorkTest : public ::testing::Test {
 protected:
  std::string runToEnd(const std::vector<std::string>& command) const {
    auto tool = session.run(command);
    EXPECT_EQ(tool->waitForExit(10), 0) << tool->output();
    return tool->output();
  }

  // How many pixels of the window show the colour now; -1 when the capture failed.
  int greenPixels(const std::string& window) const {
    const std::string path = (session.root() / "window.png").string();
    if (session.run({WINDOW_CAPTURE_PATH, window, path})->waitForExit(20) != 0) return -1;
    const auto picture = Image::withContentsOfFile(path);
    if (!picture) return -1;
    int count = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y)
      for (int x = 0; x < picture->pixelWidth(); ++x) count += isGreen(picture->pixelAt(x, y));
    return count;
  }

  kbtest::DesktopSession session;
};

// The window's background changes within the callback that reads standard input, and nothing
// else is scheduled: only that callback's work can ask for the frame that shows it.
TEST_F(HostDescriptorWorkTest, AChangeMadeInADescriptorsCallbackIsShown) {
  std::string output;
  ASSERT_TRUE(session.startDisplay(output)) << output;
  auto demo = session.run({HOST_INPUT_DEMO_PATH});
  ASSERT_TRUE(awaitOutputMatch(*demo, std::regex("ready field=.*\\n"), output, 20))
      << demo->output();
  std::string window = runToEnd({"xdotool", "search", "--sync", "--name", "Host Input Demo"});
  window = window.substr(0, window.find('\n'));
  ASSERT_EQ(greenPixels(window), 0);

  // The status bar's clock asks for a frame at each new minute: paint early in a minute, and
  // look until ten seconds before the next one, however slow each capture is on a loaded machine.
  while (std::time(nullptr) % 60 >= 30) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::time_t nextMinute = std::time(nullptr) / 60 * 60 + 60;
  demo->write("colour 20a050\n");
  int green = 0;
  while (std::time(nullptr) < nextMinute - 10 && green < 5000) green = greenPixels(window);
  // The window's background lies around the field and the scroll view.
  EXPECT_GE(green, 5000);

  demo->write("quit\n");
  EXPECT_EQ(demo->waitForExit(20), 0) << demo->output();
}

}  // namespace
}  // namespace platform
