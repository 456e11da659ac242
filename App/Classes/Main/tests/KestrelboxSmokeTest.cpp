// The kestrelbox program for real: on a virtual display inside its own session bus, with fresh
// settings and a network namespace of its own (the app looks for devices on the network at
// start), it starts, shows its first screen and ends cleanly when asked to. Real time is
// measured here on purpose: the display and the bus run on their own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

namespace fs = std::filesystem;
using kbtest::ChildProcess;

// A fresh directory with the session's XDG directories in it, removed afterwards.
class SessionDirectories {
 public:
  SessionDirectories() {
    std::string pattern = (fs::temp_directory_path() / "kb-app-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    for (const char* name : {"cache", "data", "config", "runtime"})
      fs::create_directory(root_ / name);
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  ~SessionDirectories() { fs::remove_all(root_); }

  const fs::path& root() const { return root_; }
  std::vector<std::string> environment(const std::string& display) const {
    return {"DISPLAY=:" + display,
            "GDK_BACKEND=x11",
            "GSK_RENDERER=cairo",
            "XDG_CACHE_HOME=" + (root_ / "cache").string(),
            "XDG_DATA_HOME=" + (root_ / "data").string(),
            "XDG_CONFIG_HOME=" + (root_ / "config").string(),
            "XDG_RUNTIME_DIR=" + (root_ / "runtime").string()};
  }

 private:
  fs::path root_;
};

std::optional<std::smatch> awaitLine(ChildProcess& process, const std::regex& pattern,
                                     std::string& storage, double seconds) {
  std::smatch match;
  const bool found = process.waitForOutput(
      [&](const std::string& output) {
        storage = output;
        return std::regex_search(storage, match, pattern);
      },
      seconds);
  if (!found) return std::nullopt;
  return match;
}

class KestrelboxSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ns_ =
        std::make_unique<kbtest::ScopedNetworkNamespace>(platform::format("kb-app-%d", ::getpid()));
    ASSERT_TRUE(ns_->entered());
    ASSERT_TRUE(ns_->run("ip -n %@ link set lo up"));
  }
  ~KestrelboxSmokeTest() override {
    if (display) display->terminate();
  }

  // Starts the virtual display; the server picks a free display and writes its number.
  void startDisplay() {
    display = std::make_unique<ChildProcess>(std::vector<std::string>{
        "Xvfb", "-displayfd", "1", "-screen", "0", "800x700x24", "-nolisten", "tcp"});
    std::string output;
    const auto number = awaitLine(*display, std::regex("(^|\\n)(\\d+)\\n"), output, 10);
    ASSERT_TRUE(number) << display->output();
    displayNumber = (*number)[2];
  }

  // Runs a program in the session's environment.
  std::unique_ptr<ChildProcess> run(const std::vector<std::string>& command) const {
    std::vector<std::string> argv{"env"};
    for (auto& setting : directories.environment(displayNumber)) argv.push_back(setting);
    argv.insert(argv.end(), command.begin(), command.end());
    return std::make_unique<ChildProcess>(argv);
  }

  // Declared first so that the programs end before the namespace goes.
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns_;
  SessionDirectories directories;
  std::unique_ptr<ChildProcess> display;
  std::string displayNumber;
};

TEST_F(KestrelboxSmokeTest, StartsShowsItsFirstScreenAndEndsCleanlyWhenTerminated) {
  startDisplay();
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
    const auto pid = awaitLine(*app, std::regex("pid (\\d+)\n"), output, 10);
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
