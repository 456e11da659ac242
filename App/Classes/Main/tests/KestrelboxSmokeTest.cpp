// The kestrelbox program for real: on a virtual display inside its own session bus, with fresh
// settings and a network namespace of its own (the app looks for devices on the network at
// start), it starts, shows its first screen and ends cleanly when asked to. Real time is
// measured here on purpose: the display and the bus run on their own.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

using kbtest::awaitOutputMatch;
using kbtest::ChildProcess;

class KestrelboxSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    // The display stays outside the namespace: in it, its abstract socket would not tell other
    // displays its number is taken. The program reaches it through the socket file.
    std::string error;
    ASSERT_TRUE(session.startDisplay(error)) << error;
    ns_ =
        std::make_unique<kbtest::ScopedNetworkNamespace>(platform::format("kb-app-%d", ::getpid()));
    ASSERT_TRUE(ns_->entered());
    ASSERT_TRUE(ns_->run("ip -n %@ link set lo up"));
  }
  std::unique_ptr<ChildProcess> run(const std::vector<std::string>& command) const {
    return session.run(command);
  }

  // Declared first so that the programs end before the namespace goes.
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns_;
  kbtest::DesktopSession session;
};

TEST_F(KestrelboxSmokeTest, StartsShowsItsFirstScreenAndEndsCleanlyWhenTerminated) {
  struct Case {
    std::vector<std::string> arguments;
    std::string firstScreen;
  };
  // A fresh user sees the terms of service first; a launch URL opens the idle-screen home.
  const std::vector<Case> cases{
      {{}, "kestrelbox: showing app state 1\n"},
      {{"kestrelbox://home?x-source=Other"}, "kestrelbox: showing app state 6\n"}};
  for (const auto& [arguments, firstScreen] : cases) {
    SCOPED_TRACE(firstScreen);
    // The shell names the program's own process, so that termination reaches it and not the
    // bus.
    std::vector<std::string> command{
        "dbus-run-session", "--", "sh", "-c", "\"$0\" \"$@\" & echo \"pid $!\"; wait $!",
        KESTRELBOX_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto app = run(command);
    std::string output;
    const auto pid = awaitOutputMatch(*app, std::regex("pid (\\d+)\n"), output, 10);
    ASSERT_TRUE(pid) << app->output();
    ASSERT_TRUE(app->waitForOutput(firstScreen, 30)) << app->output();

    auto kill = run({"kill", "-TERM", (*pid)[1]});
    EXPECT_EQ(kill->waitForExit(10), 0) << kill->output();
    EXPECT_EQ(app->waitForExit(20), 0) << app->output();
  }
}

TEST(KestrelboxArgumentsTest, HelpAndWrongArgumentsNeedNoDisplay) {
  ChildProcess help({KESTRELBOX_PATH, "--help"});
  EXPECT_EQ(help.waitForExit(10), 0);
  EXPECT_NE(help.output().find("Usage: kestrelbox [launch URL]"), std::string::npos)
      << help.output();

  ChildProcess wrong({KESTRELBOX_PATH, "--verbose"});
  EXPECT_EQ(wrong.waitForExit(10), 2);
  EXPECT_NE(wrong.output().find("Usage:"), std::string::npos) << wrong.output();
}

}  // namespace
