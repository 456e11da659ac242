// The desktop's wheel and editing keys reaching the host for real: a program on a virtual
// display inside its own session bus, driven from outside by xdotool. Real time is measured
// here on purpose: the display and the bus run on their own.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"

namespace platform {
namespace {

using kbtest::awaitOutputMatch;
using kbtest::ChildProcess;

// The program that a session runs under its keeper: the keeper's only child.
pid_t keptProgram(const ChildProcess& keeper) {
  const auto pid = std::to_string(keeper.pid());
  std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

class HostInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.startDisplay(output)) << output;
    demo = session.run({HOST_INPUT_DEMO_PATH});
    const auto found = awaitOutputMatch(
        *demo, std::regex("ready field=(\\d+),(\\d+) scroll=(\\d+),(\\d+) second=(\\d+),(\\d+)\\n"),
        output, 20);
    ASSERT_TRUE(found) << demo->output();
    ready = *found;
    window = runToEnd({"xdotool", "search", "--sync", "--name", "Host Input Demo"});
    window = window.substr(0, window.find('\n'));
  }

  std::string runToEnd(const std::vector<std::string>& command) const {
    auto tool = session.run(command);
    EXPECT_EQ(tool->waitForExit(10), 0) << tool->output();
    return tool->output();
  }

  // Pixels of the caret's colour in the first field as the display shows it now; empty when the
  // window could not be captured.
  std::optional<int> caretPixelsInTheField() const {
    const std::string path = (session.root() / "window.png").string();
    if (session.run({WINDOW_CAPTURE_PATH, window, path})->waitForExit(20) != 0) return std::nullopt;
    const auto picture = Image::withContentsOfFile(path);
    if (!picture) return std::nullopt;
    const int x = std::stoi(ready[1]);
    const int y = std::stoi(ready[2]);
    int count = 0;
    for (int px = x - 140; px < x + 140; ++px) {
      for (int py = y - 16; py < y + 16; ++py) {
        const auto pixel = picture->pixelAt(px, py);
        count += pixel.red < 60 && pixel.green > 90 && pixel.green < 160 && pixel.blue > 200;
      }
    }
    return count;
  }
  // Waits for the frame that shows the caret, or none, in the first field.
  bool awaitCaret(bool shown) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      const auto pixels = caretPixelsInTheField();
      if (pixels && (*pixels > 0) == shown) return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  void quit() {
    demo->write("quit\n");
    EXPECT_EQ(demo->waitForExit(20), 0) << demo->output();
  }

  kbtest::DesktopSession session;
  std::unique_ptr<ChildProcess> demo;
  // What the demo said when ready; ready's matches point into it.
  std::string output;
  std::smatch ready;
  std::string window;
};

TEST_F(HostInputTest, TheWheelScrollsAndEditingKeysEditTheField) {
  // Two notches down and one up, over the scroll view.
  runToEnd(
      {"xdotool", "mousemove", "--window", window, ready[3], ready[4], "click", "5", "click", "5"});
  EXPECT_TRUE(demo->waitForOutput("offset 0,96\n")) << demo->output();
  runToEnd({"xdotool", "click", "4"});
  EXPECT_TRUE(demo->waitForOutput("offset 0,48\n")) << demo->output();

  runToEnd({"xdotool", "mousemove", "--window", window, ready[1], ready[2], "click", "1", "type",
            "hello world"});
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

  quit();
}

// A paste gives what the desktop's clipboard holds at that moment, whoever copied it and however
// long they lived. The app's own copy is followed by a program that serves one paste and quits (as
// a password manager that clears its copy does), and then by a third program's copy; once that
// program has quit the clipboard is empty, and a program that serves one paste gives it here.
TEST_F(HostInputTest, PasteGivesWhatTheClipboardHoldsNow) {
  runToEnd({"xdotool", "mousemove", "--window", window, ready[1], ready[2], "click", "1", "type",
            "Xone"});
  ASSERT_TRUE(demo->waitForOutput("text Xone\n")) << demo->output();
  runToEnd({"xdotool", "key", "ctrl+a", "ctrl+c"});
  EXPECT_EQ(runToEnd({"xclip", "-selection", "clipboard", "-o"}), "Xone");
  const auto copy = [&](const std::string& text, bool onePaste) {
    std::vector<std::string> command{"xclip", "-quiet", "-verbose", "-selection", "clipboard"};
    if (onePaste) command.insert(command.end(), {"-loops", "1"});
    auto copier = session.run(command);
    copier->write(text);
    copier->closeInput();
    EXPECT_TRUE(copier->waitForOutput(onePaste ? "Waiting for a selection request"
                                               : "Waiting for selection request number 1"))
        << copier->output();
    return copier;
  };

  auto shortLived = copy("Ytwo", true);
  auto third = copy("Zthree", false);
  // Replaced, the short-lived program has quit.
  EXPECT_EQ(shortLived->waitForExit(20), 0) << shortLived->output();
  runToEnd({"xdotool", "key", "ctrl+a", "ctrl+v"});
  EXPECT_TRUE(demo->waitForOutput("text Zthree\n")) << demo->output();

  // Nothing is pasted from an empty clipboard, not the app's old copy either.
  third->terminate();
  runToEnd({"xdotool", "key", "End", "ctrl+v", "type", "."});
  EXPECT_TRUE(demo->waitForOutput("text Zthree.\n")) << demo->output();

  shortLived = copy("Wfour", true);
  runToEnd({"xdotool", "key", "End", "ctrl+v"});
  EXPECT_TRUE(demo->waitForOutput("text Zthree.Wfour\n")) << demo->output();
  EXPECT_EQ(shortLived->waitForExit(20), 0) << shortLived->output();
  runToEnd({"xdotool", "key", "End", "ctrl+v", "type", "!"});
  EXPECT_TRUE(demo->waitForOutput("text Zthree.Wfour!\n")) << demo->output();
  quit();
}

// A paste that the clipboard's owner never answers (it hangs, and is then killed) keeps nothing
// waiting: the next paste, in the second field, gets the next copy there.
TEST_F(HostInputTest, APasteThatGetsNoAnswerLeavesTheNextOneItsOwn) {
  const auto copy = [&](const std::string& text) {
    auto copier =
        session.run({"xclip", "-quiet", "-verbose", "-selection", "clipboard", "-loops", "1"});
    copier->write(text);
    copier->closeInput();
    EXPECT_TRUE(copier->waitForOutput("Waiting for a selection request")) << copier->output();
    return copier;
  };
  auto hung = copy("Vfive");
  // It holds the clipboard: it tells what it offers (which is no paste to it).
  EXPECT_NE(
      runToEnd({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"}).find("UTF8_STRING"),
      std::string::npos);
  const pid_t hungProgram = keptProgram(*hung);
  ASSERT_GT(hungProgram, 0);
  ASSERT_EQ(kill(hungProgram, SIGSTOP), 0);
  runToEnd({"xdotool", "mousemove", "--window", window, ready[1], ready[2], "click", "1", "key",
            "ctrl+v", "type", "a"});
  EXPECT_TRUE(demo->waitForOutput("text a\n")) << demo->output();
  kill(hungProgram, SIGKILL);
  EXPECT_TRUE(hung->waitForExit(20));

  runToEnd({"xdotool", "key", "Tab"});
  auto next = copy("Usix");
  runToEnd({"xdotool", "key", "ctrl+v"});
  EXPECT_TRUE(demo->waitForOutput("second Usix\n")) << demo->output();
  EXPECT_EQ(next->waitForExit(20), 0) << next->output();
  EXPECT_EQ(demo->output().find("text aUsix"), std::string::npos) << demo->output();
  quit();
}

// Keys typed after Ctrl+V while the clipboard's owner is busy wait for its answer and follow the
// pasted text, Return (which would send a form) too.
TEST_F(HostInputTest, KeysTypedAfterAPasteFollowItsTextWhenTheOwnerIsSlow) {
  auto owner = session.run({CLIPBOARD_OWNER_PATH, "--held", "UTF8_STRING", "Pasted"});
  ASSERT_TRUE(owner->waitForOutput("owner ready\n")) << owner->output();
  runToEnd({"xdotool", "mousemove", "--window", window, ready[1], ready[2], "click", "1", "key",
            "ctrl+v", "type", "x"});
  runToEnd({"xdotool", "key", "Return"});
  ASSERT_TRUE(owner->waitForOutput("request UTF8_STRING\n")) << owner->output();
  // A wheel turn after the keys: once it has reached the app, so have they.
  runToEnd({"xdotool", "mousemove", "--window", window, ready[3], ready[4], "click", "5"});
  ASSERT_TRUE(demo->waitForOutput("offset 0,48\n")) << demo->output();
  EXPECT_EQ(demo->output().find("text x"), std::string::npos) << demo->output();
  EXPECT_EQ(demo->output().find("return text"), std::string::npos) << demo->output();
  owner->write("\n");
  EXPECT_TRUE(demo->waitForOutput("text Pasted\ntext Pastedx\nreturn text\n")) << demo->output();
  owner->terminate();
  quit();
}

// A copy in Latin-1 pastes as its text, whatever form was asked for; so does one that its owner
// gives only as compound text.
TEST_F(HostInputTest, ALatin1OrCompoundTextCopyPastesAsItsText) {
  auto latin1 =
      session.run({"xclip", "-quiet", "-verbose", "-selection", "clipboard", "-t", "STRING"});
  latin1->write("caf\xe9");
  latin1->closeInput();
  ASSERT_TRUE(latin1->waitForOutput("Waiting for selection request number 1")) << latin1->output();
  runToEnd({"xdotool", "mousemove", "--window", window, ready[1], ready[2], "click", "1", "key",
            "ctrl+v"});
  EXPECT_TRUE(demo->waitForOutput("text caf\xc3\xa9\n")) << demo->output();

  auto compound =
      session.run({CLIPBOARD_OWNER_PATH, "COMPOUND_TEXT", "Caf\xe9 \x1b%G\xe6\x97\xa5\x1b%@"});
  ASSERT_TRUE(compound->waitForOutput("owner ready\n")) << compound->output();
  EXPECT_EQ(latin1->waitForExit(20), 0) << latin1->output();
  runToEnd({"xdotool", "key", "ctrl+a", "ctrl+v"});
  EXPECT_TRUE(demo->waitForOutput("text Caf\xc3\xa9 \xe6\x97\xa5\n")) << demo->output();
  EXPECT_TRUE(compound->waitForOutput("request COMPOUND_TEXT\n")) << compound->output();
  compound->terminate();
  quit();
}

// Another program reads a copy of the app's that is too large for one answer: it gets it whole,
// in either form it asks for, and the app goes on. (The copy is made as a field's Ctrl+C makes it;
// a field that shows so long a line takes long to draw.)
TEST_F(HostInputTest, AnotherProgramGetsALargeCopyWhole) {
  std::string large = "caf\xc3\xa9 ";
  while (large.size() < 1'000'000)
    large += "0123456789 abcdefghij klmnopqrst " + std::to_string(large.size());
  const auto path = session.root() / "large.txt";
  std::ofstream(path, std::ios::binary) << large;
  demo->write("copy " + path.string() + "\n");
  ASSERT_TRUE(demo->waitForOutput("copied\n")) << demo->output();

  const std::string read = runToEnd({"xclip", "-selection", "clipboard", "-o"});
  EXPECT_EQ(read.size(), large.size());
  EXPECT_TRUE(read == large);
  const std::string latin1 = runToEnd({"xclip", "-selection", "clipboard", "-o", "-t", "STRING"});
  EXPECT_TRUE(latin1 == "caf\xe9" + large.substr(5));
  runToEnd(
      {"xdotool", "mousemove", "--window", window, ready[1], ready[2], "click", "1", "type", "on"});
  EXPECT_TRUE(demo->waitForOutput("text on\n")) << demo->output();
  quit();
}

// Tab and Shift+Tab go from field to field, around at the ends; the keys never leave the
// device area for the window's title bar, where Return would open the menu.
TEST_F(HostInputTest, TabMovesBetweenTheFieldsAndTheKeysStayInTheDeviceArea) {
  runToEnd(
      {"xdotool", "mousemove", "--window", window, ready[1], ready[2], "click", "1", "type", "ab"});
  EXPECT_TRUE(demo->waitForOutput("text ab\n")) << demo->output();
  runToEnd({"xdotool", "key", "Tab", "type", "cd"});
  EXPECT_TRUE(demo->waitForOutput("second cd\n")) << demo->output();
  runToEnd({"xdotool", "key", "shift+Tab", "type", "e"});
  EXPECT_TRUE(demo->waitForOutput("text abe\n")) << demo->output();
  runToEnd({"xdotool", "key", "Tab", "Tab", "type", "f"});
  EXPECT_TRUE(demo->waitForOutput("text abef\n")) << demo->output();
  runToEnd({"xdotool", "key", "shift+Tab", "shift+Tab", "Tab", "Return"});
  EXPECT_TRUE(demo->waitForOutput("return second\n")) << demo->output();
  quit();
}

// The field shows its caret only while typing reaches it: not while another window has the
// keyboard.
TEST_F(HostInputTest, AFieldShowsNoCaretWhileItsWindowHasNotTheKeyboard) {
  runToEnd({"xdotool", "mousemove", "--window", window, ready[1], ready[2], "click", "1"});
  EXPECT_TRUE(awaitCaret(true));
  auto other =
      session.run({"xmessage", "-geometry", "+640+620", "-title", "Other Window", "other"});
  std::string otherWindow = runToEnd({"xdotool", "search", "--sync", "--name", "Other Window"});
  otherWindow = otherWindow.substr(0, otherWindow.find('\n'));
  runToEnd({"xdotool", "windowfocus", "--sync", otherWindow});
  EXPECT_TRUE(awaitCaret(false));
  runToEnd({"xdotool", "windowfocus", "--sync", window});
  EXPECT_TRUE(awaitCaret(true));
  runToEnd({"xdotool", "type", "g"});
  EXPECT_TRUE(demo->waitForOutput("text g\n")) << demo->output();
  other->terminate();
  quit();
}

}  // namespace
}  // namespace platform
