// The kestrelbox program for real: on a virtual display inside its own session bus, with fresh
// settings, beside the simulated device in a network namespace of their own (the road the README
// gives), it starts, shows its first screen and ends cleanly when asked to. Real time is
// measured here on purpose: the display and the bus run on their own.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Format.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

using kbtest::awaitOutputMatch;
using kbtest::ChildProcess;

constexpr unsigned long long kStopSignals = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));

struct ThreadMask {
  std::string name;
  unsigned long long blocked = 0;
};

// The name and blocked-signal mask of a task of /proc; empty once it has gone.
std::optional<ThreadMask> readThreadMask(const std::filesystem::path& status) {
  std::ifstream file(status);
  ThreadMask thread;
  bool hasMask = false;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("Name:\t")) thread.name = line.substr(6);
    if (line.starts_with("SigBlk:\t")) {
      thread.blocked = std::stoull(line.substr(8), nullptr, 16);
      hasMask = true;
    }
  }
  if (!hasMask) return std::nullopt;
  return thread;
}

// Every thread of the process that is there now.
std::vector<ThreadMask> threadMasks(const std::string& pid) {
  std::vector<ThreadMask> threads;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error))
    if (const auto thread = readThreadMask(task.path() / "status")) threads.push_back(*thread);
  return threads;
}

// The road of the README: the simulated device and the app side by side in a network namespace
// of their own, made by scripts/simulated-device.
class KestrelboxSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    // The display stays outside the namespace: in it, its abstract socket would not tell other
    // displays its number is taken. The program reaches it through the socket file.
    std::string error;
    ASSERT_TRUE(session.startDisplay(error)) << error;
    device_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "env", "KB_SIMDEV_NAMESPACE=" + namespace_, "KB_BUILD_DIR=" KB_BUILD_DIR,
        KB_SOURCE_DIR "/scripts/simulated-device", "device", "--name", "Den", "--network",
        "Home:open sesame", "--dns-sd"});
    ASSERT_TRUE(device_->waitForOutput("kb_simdevice ready: http=192.168.255.249:8008 ", 30))
        << device_->output();
  }
  void TearDown() override {
    // The script removes the namespace when asked to end.
    if (device_) device_->terminate(30);
  }

  std::unique_ptr<ChildProcess> run(const std::vector<std::string>& command) const {
    return session.run(command);
  }

  // The program on its own session bus, and its process id.
  std::pair<std::unique_ptr<ChildProcess>, std::string> start(
      const std::vector<std::string>& arguments,
      const std::vector<std::string>& environment = {}) const {
    // The shell names the program's own process, so that termination reaches it and not the
    // bus.
    std::vector<std::string> command{"env", "KB_SIMDEV_NAMESPACE=" + namespace_,
                                     "KB_BUILD_DIR=" KB_BUILD_DIR};
    command.insert(command.end(), environment.begin(), environment.end());
    for (const char* part :
         {"dbus-run-session", "--", "sh", "-c", "\"$0\" \"$@\" & echo \"pid $!\"; wait $!",
          KB_SOURCE_DIR "/scripts/simulated-device", "app"})
      command.emplace_back(part);
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto app = run(command);
    std::string output;
    const auto pid = awaitOutputMatch(*app, std::regex("pid (\\d+)\n"), output, 10);
    return {std::move(app), pid ? (*pid)[1].str() : std::string()};
  }

  // Whether the program (not the shell before it) blocks the stop signals on its main thread
  // within the time; ChildProcess's waits pace the polls.
  static bool awaitMainThreadBlock(ChildProcess& app, const std::string& pid) {
    return app.waitForOutput(
        [&](const std::string&) {
          const auto main = readThreadMask("/proc/" + pid + "/status");
          return main && main->name == "kestrelbox" &&
                 (main->blocked & kStopSignals) == kStopSignals;
        },
        30);
  }

  const std::string namespace_ = platform::format("kb-app-%d", ::getpid());
  std::unique_ptr<ChildProcess> device_;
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
    auto [app, pid] = start(arguments);
    ASSERT_FALSE(pid.empty()) << app->output();
    ASSERT_TRUE(app->waitForOutput(firstScreen, 30)) << app->output();

    auto kill = run({"kill", "-TERM", pid});
    EXPECT_EQ(kill->waitForExit(10), 0) << kill->output();
    EXPECT_EQ(app->waitForExit(20), 0) << app->output();
  }
}

// Once the terms are agreed to, the set-up of a new device starts where the Wi-Fi link has
// joined its hotspot: on a machine without Wi-Fi, the simulated device stands in for the link
// when asked to.
TEST_F(KestrelboxSmokeTest, SetsUpTheSimulatedDeviceOnlyWhenItStandsInForTheWiFiLink) {
  const auto settings = session.root() / "config" / "kestrelbox";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "defaults.json") << R"({"AgreedToTermsOfService": true})";
  // The start screen (2) on the machine's own links; the set-up (3) on the hotspot.
  for (const auto& [arguments, firstScreen] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, "kestrelbox: showing app state 2\n"},
           {{"--on-hotspot"}, "kestrelbox: showing app state 3\n"}}) {
    SCOPED_TRACE(firstScreen);
    auto [app, pid] = start(arguments);
    ASSERT_FALSE(pid.empty()) << app->output();
    EXPECT_TRUE(app->waitForOutput(firstScreen, 30)) << app->output();
    run({"kill", "-TERM", pid})->waitForExit(10);
    EXPECT_EQ(app->waitForExit(20), 0) << app->output();
  }
}

// The device's record reaches the namespace's own multicast DNS daemon, where the app looks.
TEST_F(KestrelboxSmokeTest, TheDevicePublishesItsRecordInTheNamespace) {
  // The daemon announces the record a moment after the device asked: a few looks, each a
  // browse to the end of the daemon's cache.
  std::string output;
  for (int look = 0; look < 10 && output.find(";192.168.255.249;8009;") == std::string::npos;
       ++look) {
    auto browse =
        run({"ip", "netns", "exec", namespace_, "env",
             "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/kb-simdev/" + namespace_ + "/bus",
             "avahi-browse", "--resolve", "--parsable", "--terminate", "_veltraplix._tcp"});
    EXPECT_EQ(browse->waitForExit(20), 0) << browse->output();
    output = browse->output();
  }
  EXPECT_NE(output.find(";192.168.255.249;8009;"), std::string::npos) << output;
  EXPECT_NE(output.find("\"fn=Den\""), std::string::npos) << output;
}

// A library that starts a thread as it loads, before main, preloaded into the program (the
// sanitizer's runtime then no longer comes first, which it accepts when told).
std::vector<std::string> withThreadAtLoad() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return {"LD_PRELOAD=" KB_THREAD_AT_LOAD_PATH,
          "ASAN_OPTIONS=" + std::string(options ? options : "") + ":verify_asan_link_order=0"};
}

// A termination must reach the app however early it comes: from the first moment on, every
// thread, also one a library starts while it loads, leaves the stop signals to the app.
TEST_F(KestrelboxSmokeTest, EveryThreadLeavesTheStopSignalsToTheAppFromTheStart) {
  auto [app, pid] = start({}, withThreadAtLoad());
  ASSERT_FALSE(pid.empty()) << app->output();
  ASSERT_TRUE(awaitMainThreadBlock(*app, pid)) << app->output();
  std::set<std::string> takers;
  const bool shown = app->waitForOutput(
      [&, pid = pid](const std::string& output) {
        for (const auto& thread : threadMasks(pid))
          if ((thread.blocked & kStopSignals) != kStopSignals) takers.insert(thread.name);
        return output.find("kestrelbox: showing app state") != std::string::npos;
      },
      30);
  ASSERT_TRUE(shown) << app->output();
  std::string names;
  for (const auto& name : takers) names += " " + name;
  EXPECT_TRUE(takers.empty()) << "threads that take SIGINT or SIGTERM:" << names;
  run({"kill", "-TERM", pid})->waitForExit(10);
  EXPECT_EQ(app->waitForExit(20), 0) << app->output();
}

TEST_F(KestrelboxSmokeTest, TerminatedWhileStartingItEndsCleanly) {
  auto [app, pid] = start({}, withThreadAtLoad());
  ASSERT_FALSE(pid.empty()) << app->output();
  ASSERT_TRUE(awaitMainThreadBlock(*app, pid)) << app->output();
  auto kill = run({"kill", "-TERM", pid});
  EXPECT_EQ(kill->waitForExit(10), 0) << kill->output();
  // 143 would be the signal's default action in some thread.
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// Wrong arguments end with 2, the reason and the usage on standard error.
TEST(KestrelboxArgumentsTest, HelpAndWrongArgumentsNeedNoDisplay) {
  ChildProcess help({KESTRELBOX_PATH, "--help"});
  EXPECT_EQ(help.waitForExit(30), 0);
  EXPECT_NE(help.output().find("Usage: kestrelbox [launch URL]"), std::string::npos)
      << help.output();

  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--verbose"}, "kestrelbox: unknown option --verbose\n"},
      {{""}, "kestrelbox: the launch URL is empty\n"},
      {{"kestrelbox://home?x source"},
       "kestrelbox: the launch URL kestrelbox://home?x source is not a URL (spaces, control "
       "characters or a broken %-escape)\n"},
      {{"home%zz"}, "kestrelbox: the launch URL home%zz is not a URL"},
      {{"home"}, "kestrelbox: the launch URL home has no scheme\n"},
      {{"a:b", "c:d"}, "kestrelbox: one launch URL at most, 2 arguments given\n"},
  };
  for (const auto& [arguments, reason] : cases) {
    // Only standard error reaches the pipe.
    std::vector<std::string> command{"sh", "-c", "\"$0\" \"$@\" 2>&1 >/dev/null", KESTRELBOX_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess wrong(command);
    EXPECT_EQ(wrong.waitForExit(30), 2) << reason;
    EXPECT_TRUE(wrong.output().starts_with(reason)) << wrong.output();
    EXPECT_NE(wrong.output().find("Usage: kestrelbox [launch URL]"), std::string::npos)
        << wrong.output();
  }
}

}  // namespace
