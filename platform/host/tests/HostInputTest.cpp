// The desktop's wheel and editing keys reaching the host for real: a program on a virtual
// display inside its own session bus, driven from outside by xdotool. Real time is measured
// here on purpose: the display and the bus run on their own.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"

namespace platform {
namespace {

using kbtest::awaitOutputMatch;
using kbtest::ChildProcess;

class HostInputTest : public ::testing::Test {
 protected:
  std::string runToEnd(const std::vector<std::string>& command) const {
    auto tool = session.run(command);
    EXPECT_EQ(tool->waitForExit(10), 0) << tool->output();
    return tool->output();
  }

  kbtest::DesktopSession session;
};

TEST_F(HostInputTest, TheWheelScrollsAndEditingKeysEditTheField) {
  std::string output;
  ASSERT_TRUE(session.startDisplay(output)) << output;
  auto demo = session.run({HOST_INPUT_DEMO_PATH});
  const auto ready = awaitOutputMatch(
      *demo, std::regex("ready field=(\\d+),(\\d+) scroll=(\\d+),(\\d+)\\n"), output, 20);
  ASSERT_TRUE(ready) << demo->output();
  std::string window = runToEnd({"xdotool", "search", "--sync", "--name", "Host Input Demo"});
  window = window.substr(0, window.find('\n'));

  // Two notches down and one up, over the scroll view.
  runToEnd({"xdotool", "mousemove", "--window", window, (*ready)[3], (*ready)[4], "click", "5",
            "click", "5"});
  EXPECT_TRUE(demo->waitForOutput("offset 0,96\n")) << demo->output();
  runToEnd({"xdotool", "click", "4"});
  EXPECT_TRUE(demo->waitForOutput("offset 0,48\n")) << demo->output();

  runToEnd({"xdotool", "mousemove", "--window", window, (*ready)[1], (*ready)[2], "click", "1",
            "type", "hello world"});
  EXPECT_TRUE(demo->waitForOutput("text hello world\n")) << demo->output();
  // Everything cut to the desktop's clipboard, pasted back twice.
  runToEnd({"xdotool", "key", "ctrl+a", "ctrl+x"});
  EXPECT_TRUE(demo->waitForOutput("text \n")) << demo->output();
  EXPECT_EQ(runToEnd({"xclip", "-selection", "clipboard", "-o"}), "hello world");
  runToEnd({"xdotool", "key", "ctrl+v", "ctrl+v"});
  EXPECT_TRUE(demo->waitForOutput("text hello worldhello world\n")) << demo->output();
  // The first word selected from the start and typed over; the last word selected backwards
  // from the end and cut.
  runToEnd({"xdotool", "key", "Home", "shift+Right", "shift+Right", "shift+Right", "shift+Right",
            "shift+Right", "type", "bye"});
  EXPECT_TRUE(demo->waitForOutput("text bye worldhello world\n")) << demo->output();
  runToEnd({"xdotool", "key", "End", "shift+Left", "shift+Left", "shift+Left", "shift+Left",
            "shift+Left", "ctrl+x", "Left", "BackSpace"});
  EXPECT_TRUE(demo->waitForOutput("text bye worldhell \n")) << demo->output();
  EXPECT_EQ(runToEnd({"xclip", "-selection", "clipboard", "-o"}), "world");

  demo->write("quit\n");
  EXPECT_EQ(demo->waitForExit(20), 0) << demo->output();
}

}  // namespace
}  // namespace platform
