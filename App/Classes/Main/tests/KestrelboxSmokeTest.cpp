// The kestrelbox program for real: on a virtual display inside its own session bus, with fresh
// settings, beside the simulated device in a network namespace of their own (the road the README
// gives), it starts, shows its first screen and ends cleanly when asked to. Real time is
// measured here on purpose: the display and the bus run on their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "App/Classes/App/WorldEventRules.h"
#include "MainTestSupport.h"
#include "ProgramWindow.h"
#include "platform/core/Format.h"
#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"
#include "tests/fixtures/HeldProcess.h"
#include "tests/fixtures/KeptProcess.h"
#include "tests/fixtures/ProcessFile.h"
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
  for (const auto& task : kbtest::ProcessFile::entriesOf("/proc/" + pid + "/task"))
    if (const auto thread = readThreadMask(task / "status")) threads.push_back(*thread);
  return threads;
}

// The road of the README: the simulated device and the app side by side in a network namespace
// of their own, made by scripts/simulated-device.
class KestrelboxSmokeTest : public ::testing::Test {
 protected:
  // What the script gets to end its device and remove what it made.
  static constexpr int kDeviceEndSeconds = 30;

  // Saves the last picture for a failure's message and says where.
  static std::string keptPicture(const kbtest::ProgramWindow& window, const std::string& step) {
    if (!window.lastPicture()) return "no picture of the window";
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      platform::format("KestrelboxSmokeTest-%d-%@.png", ::getpid(), step);
    const auto png = window.lastPicture()->pngData();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return "the window as last seen: " + path.string();
  }

  // Room for the tablet's window, upright or turned.
  KestrelboxSmokeTest() { session.setScreenSize("1100x1100"); }

  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    // The display stays outside the namespace: in it, its abstract socket would not tell other
    // displays its number is taken. The program reaches it through the socket file.
    std::string error;
    ASSERT_TRUE(session.startDisplay(error)) << error;
    // Apart from the test's processes, which a runner's timeout kills before the script could
    // remove the namespace: the script is then asked to end, and it removes it.
    device_ =
        kbtest::runKept({"--apart", "--grace", std::to_string(kDeviceEndSeconds)},
                        {"env", "KB_SIMDEV_NAMESPACE=" + namespace_, "KB_BUILD_DIR=" KB_BUILD_DIR,
                         KB_SOURCE_DIR "/scripts/simulated-device", "device", "--name", "Den",
                         "--network", "Home:open sesame", "--dns-sd"});
    ASSERT_TRUE(device_->waitForOutput("kb_simdevice ready: http=192.168.255.249:8008 ", 60))
        << device_->output();
  }
  void TearDown() override {
    // The script removes the namespace when asked to end.
    if (device_) device_->terminate(kDeviceEndSeconds + 10);
  }

  std::unique_ptr<ChildProcess> run(const std::vector<std::string>& command) const {
    return session.run(command);
  }

  // The program in the session, and its process id.
  std::pair<std::unique_ptr<ChildProcess>, std::string> start(
      const std::vector<std::string>& arguments,
      const std::vector<std::string>& environment = {}) const {
    // The shell names the program's own process, so that termination reaches it and not the
    // script.
    std::vector<std::string> command{"env", "KB_SIMDEV_NAMESPACE=" + namespace_,
                                     "KB_BUILD_DIR=" KB_BUILD_DIR};
    command.insert(command.end(), environment.begin(), environment.end());
    for (const char* part : {"sh", "-c", "\"$0\" \"$@\" & echo \"pid $!\"; wait $!",
                             KB_SOURCE_DIR "/scripts/simulated-device", "app"})
      command.emplace_back(part);
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto app = run(command);
    std::string output;
    const auto pid = awaitOutputMatch(*app, std::regex("pid (\\d+)\n"), output, 10);
    return {std::move(app), pid ? (*pid)[1].str() : std::string()};
  }

  // Asks the program started to end (SIGTERM): the process of that id only while it is one the
  // start runs, so that the signal never reaches a process that took the id over.
  static bool askToEnd(const ChildProcess& app, const std::string& pid) {
    return signalTheProgram(app, pid, SIGTERM);
  }
  static bool signalTheProgram(const ChildProcess& app, const std::string& pid, int signal) {
    for (const auto& process : kbtest::HeldProcess::descendantsOf(app.pid()))
      if (std::to_string(process.pid()) == pid) return process.signal(signal);
    return false;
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

  // The program, its process id and its window.
  struct Started {
    std::unique_ptr<ChildProcess> app;
    std::string pid;
    std::optional<kbtest::ProgramWindow> window;
  };
  // Started once it shows the app state and its window; a failure where either does not come.
  Started startShowing(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment,
                       const std::string& state) const {
    auto [app, pid] = start(arguments, environment);
    Started started{std::move(app), std::move(pid), std::nullopt};
    if (started.pid.empty() ||
        !started.app->waitForOutput("kestrelbox: showing app state " + state + "\n", 60)) {
      ADD_FAILURE() << "no app state " << state << "\n" << started.app->output();
      return started;
    }
    started.window = kbtest::ProgramWindow::await(session);
    if (!started.window) ADD_FAILURE() << "no window";
    return started;
  }
  // On the idle screen, by a launch URL.
  Started startOnTheIdleScreen() const {
    return startShowing({"kestrelbox://home?x-source=Other"}, {}, "6");
  }
  // In English beside the device's hotspot for a user who agreed to the terms before.
  Started startTheSetUp(bool sawTheWelcome = false) const {
    agreeToTheTerms(sawTheWelcome);
    return startShowing({"--on-hotspot"}, {"LANG=en_US.UTF-8", "LC_ALL=", "LANGUAGE="}, "3");
  }

  // The computer's simulated Wi-Fi link joins a network: "hotspot", "none" or "BSSID,SSID".
  bool joinWifi(const std::string& network) const {
    return run({"env", "KB_SIMDEV_NAMESPACE=" + namespace_,
                KB_SOURCE_DIR "/scripts/simulated-device", "wifi", network})
               ->waitForExit(20) == 0;
  }

  // Another program's window on the same desktop, which the user can turn to; no program when
  // it did not come.
  struct OtherWindow {
    std::unique_ptr<ChildProcess> program;
    std::string id;
  };
  OtherWindow openAnotherWindow() const {
    OtherWindow other{
        run({"xmessage", "-geometry", "+900+900", "-title", "Other Window", "another program"}),
        {}};
    const auto search = run({"xdotool", "search", "--sync", "--name", "Other Window"});
    if (search->waitForExit(20) != 0) {
      other.program->terminate();
      return {};
    }
    other.id = search->output().substr(0, search->output().find('\n'));
    return other;
  }

  bool focusWindow(const std::string& id) const {
    return run({"xdotool", "windowfocus", "--sync", id})->waitForExit(20) == 0;
  }

  // A user who has agreed to the terms of service before, and perhaps seen the idle-screen's
  // welcome (then the start screen comes at once).
  void agreeToTheTerms(bool sawTheWelcome = false) const {
    const auto settings = session.root() / "config" / "kestrelbox";
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "defaults.json")
        << (sawTheWelcome
                ? R"({"AgreedToTermsOfService": true, "HasSeenHalcrestWelcomeScreen": true})"
                : R"({"AgreedToTermsOfService": true})");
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
    ASSERT_TRUE(app->waitForOutput(firstScreen, 60)) << app->output();

    EXPECT_TRUE(askToEnd(*app, pid));
    EXPECT_EQ(app->waitForExit(20), 0) << app->output();
  }
}

// Once the terms are agreed to, the set-up of a new device starts where the Wi-Fi link has
// joined its hotspot: on a machine without Wi-Fi, the simulated device stands in for the link
// when asked to.
TEST_F(KestrelboxSmokeTest, SetsUpTheSimulatedDeviceOnlyWhenItStandsInForTheWiFiLink) {
  agreeToTheTerms();
  // The start screen (2) on the machine's own links; the set-up (3) on the hotspot.
  for (const auto& [arguments, firstScreen] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, "kestrelbox: showing app state 2\n"},
           {{"--on-hotspot"}, "kestrelbox: showing app state 3\n"}}) {
    SCOPED_TRACE(firstScreen);
    auto [app, pid] = start(arguments);
    ASSERT_FALSE(pid.empty()) << app->output();
    EXPECT_TRUE(app->waitForOutput(firstScreen, 60)) << app->output();
    EXPECT_TRUE(askToEnd(*app, pid));
    EXPECT_EQ(app->waitForExit(20), 0) << app->output();
  }
}

// The device's record reaches the namespace's own multicast DNS daemon, where the app looks.
TEST_F(KestrelboxSmokeTest, TheDevicePublishesItsRecordInTheNamespace) {
  // The daemon announces the record a moment after the device asked: the browse runs until it
  // has resolved it.
  auto browse = run({"ip", "netns", "exec", namespace_, "env",
                     "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/kb-simdev/" + namespace_ + "/bus",
                     "avahi-browse", "--resolve", "--parsable", "_veltraplix._tcp"});
  std::string output;
  const auto resolved = awaitOutputMatch(
      *browse, std::regex("(^|\\n)=;[^\\n]*;192\\.168\\.255\\.249;8009;([^\\n]*)\\n"), output, 60);
  ASSERT_TRUE(resolved) << browse->output();
  EXPECT_NE((*resolved)[2].str().find("\"fn=Den\""), std::string::npos) << browse->output();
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
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(20), 0) << app->output();
}

TEST_F(KestrelboxSmokeTest, TerminatedWhileStartingItEndsCleanly) {
  auto [app, pid] = start({}, withThreadAtLoad());
  ASSERT_FALSE(pid.empty()) << app->output();
  ASSERT_TRUE(awaitMainThreadBlock(*app, pid)) << app->output();
  EXPECT_TRUE(askToEnd(*app, pid));
  // 143 would be the signal's default action in some thread.
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

using kbtest::isBlue;
using kbtest::isDark;

// What the set-up's screens show, in points of the phone's screen: a 20-point status bar, a
// navigation bar below it to 64 points with the back chevron on the left and the screen's
// button on the right, and the screen's content under it.
struct SetupScreens {
  using Image = platform::Image;
  using Area = kbtest::DeviceArea;

  // A blue button on the navigation bar's right: "Next" or the wider "Set up".
  static bool hasNextButton(const Image& w, const Area& a) {
    return a.count(w, 262, 30, 312, 68, isBlue) > 300 && a.count(w, 250, 40, 258, 58, isBlue) == 0;
  }
  static bool hasSetUpButton(const Image& w, const Area& a) {
    return a.count(w, 253, 40, 259, 58, isBlue) > 20 && a.count(w, 262, 30, 312, 68, isBlue) > 300;
  }
  static bool hasBackChevron(const Image& w, const Area& a) {
    return a.count(w, 14, 35, 34, 65, [](const Image::Pixel& p) {
      return p.red < 160 && p.green < 160 && p.blue < 160;
    }) > 10;
  }
  // Rows in the range drawn as a dark line across the screen: the form's field separators.
  static int fieldLines(const Image& w, const Area& a, int top, int bottom) {
    int lines = 0;
    for (int y = top; y < bottom; ++y)
      if (a.count(w, 10, y, 310, y + 1, [](const Image::Pixel& p) {
            return p.red < 120 && p.green < 120 && p.blue < 120;
          }) > 280)
        ++lines;
    return lines;
  }

  static bool terms(const Image& w, const Area& a) {
    // The page's links above, the blue "Accept" button below.
    return a.count(w, 0, 90, 320, 430,
                   [](const Image::Pixel& p) {
                     return p.blue > 200 && p.red < 90 && std::abs(p.red - p.green) < 12;
                   }) > 20 &&
           a.count(w, 80, 445, 240, 480, isBlue) > 2000;
  }
  static bool intro(const Image& w, const Area& a) {
    // "Next" once the device's info is verified, under it the picture of the device.
    return hasNextButton(w, a) && !hasBackChevron(w, a) &&
           a.count(w, 110, 110, 210, 210, isDark) > 3000;
  }
  static bool code(const Image& w, const Area& a) {
    // The picture of a TV with the code on it in blue.
    return hasNextButton(w, a) && hasBackChevron(w, a) &&
           a.count(w, 20, 225, 300, 395, isDark) > 3000 &&
           a.count(w, 100, 270, 280, 340, isBlue) > 300;
  }
  // The row of the marked country, which is in the list's middle; none while it is not in view.
  static std::optional<int> markedCountry(const Image& w, const Area& a) {
    if (!hasBackChevron(w, a) || a.count(w, 280, 84, 316, 568, isBlue) < 15) return std::nullopt;
    long sum = 0;
    int found = 0;
    for (int y = 84; y < 568; ++y) {
      const int blue = a.count(w, 0, y, 240, y + 1, isBlue);
      sum += static_cast<long>(blue) * y;
      found += blue;
    }
    if (found < 30) return std::nullopt;
    return static_cast<int>(sum / found);
  }
  static bool name(const Image& w, const Area& a) {
    return hasNextButton(w, a) && hasBackChevron(w, a) && fieldLines(w, a, 130, 215) == 2;
  }
  static bool wifiForm(const Image& w, const Area& a) {
    return hasSetUpButton(w, a) && hasBackChevron(w, a) && fieldLines(w, a, 130, 215) == 2;
  }
  static bool networks(const Image& w, const Area& a) {
    // The first network's name, the blue "Scan again" under the rows, no button above.
    return hasBackChevron(w, a) && a.count(w, 250, 30, 316, 68, isBlue) == 0 &&
           a.count(w, 8, 85, 120, 115, isDark) > 50 && a.count(w, 100, 175, 220, 200, isBlue) > 30;
  }
  static bool passwordField(const Image& w, const Area& a) {
    return wifiForm(w, a) && fieldLines(w, a, 215, 260) == 1;
  }
  static bool passwordTyped(const Image& w, const Area& a) {
    // A dot for every character.
    return passwordField(w, a) && a.count(w, 8, 205, 250, 235, isDark) > 100;
  }
  static bool progress(const Image& w, const Area& a) {
    // No navigation bar, the spinner in blue in the middle.
    return !hasBackChevron(w, a) && a.count(w, 250, 30, 316, 68, isBlue) == 0 &&
           a.count(w, 120, 245, 200, 325, isBlue) > 100 &&
           a.count(w, 125, 250, 195, 320, isBlue) < 2000;
  }
  static bool lostHotspot(const Image& w, const Area& a) {
    // No navigation bar; the large blue numbers of the two steps, the hotspot's row between.
    return !hasBackChevron(w, a) && a.count(w, 250, 30, 316, 68, isBlue) == 0 &&
           a.count(w, 20, 160, 60, 220, isBlue) > 100 && a.count(w, 20, 290, 60, 350, isBlue) > 100;
  }
  static bool end(const Image& w, const Area& a) {
    // The large blue mark and the blue "Learn more" button.
    return a.count(w, 125, 250, 195, 320, isBlue) > 3000 &&
           a.count(w, 120, 440, 200, 475, isBlue) > 1000;
  }
  // The device list with one device: the device's name at the left of its row, under it the
  // blue "Set up a new device" row; no blue header. The name is "Den" alone, or longer ("Den
  // Attic").
  static bool deviceList(const Image& w, const Area& a) {
    return a.count(w, 0, 0, 260, 60, isBlue) == 0 && a.count(w, 8, 90, 48, 115, isDark) > 30 &&
           a.count(w, 50, 175, 240, 200, isBlue) > 200;
  }
  static bool listedDen(const Image& w, const Area& a) {
    return deviceList(w, a) && a.count(w, 60, 90, 160, 115, isDark) == 0;
  }
  static bool listedDenAttic(const Image& w, const Area& a) {
    return deviceList(w, a) && a.count(w, 60, 90, 160, 115, isDark) > 30;
  }
  static bool sidePanel(const Image& w, const Area& a) {
    // Its blue header over the dimmed screen.
    const auto header = a.at(w, 250, 40);
    return header.blue > 200 && header.red < 120 && a.at(w, 310, 300).red < 200;
  }
};

// The set-up of a new device walked in the program's window the way a newcomer does it, by
// clicks and keys alone, the simulated device standing in for the Wi-Fi link's hotspot.
// How many pixels of the rows differ between two pictures.
int differingPixels(const platform::Image& a, const platform::Image& b,
                    const kbtest::DeviceArea& area, std::pair<int, int> rows) {
  int differing = 0;
  for (int y = rows.first; y < rows.second; ++y)
    for (int x = 0; x < kbtest::DeviceArea::kWidth; ++x)
      if (!(area.at(a, x, y) == area.at(b, x, y))) ++differing;
  return differing;
}

class KestrelboxSetupWalkTest : public KestrelboxSmokeTest {
 protected:
  using Clock = std::chrono::steady_clock;
  using milliseconds = std::chrono::milliseconds;
  // How long a return off the hotspot waits for a join.
  static constexpr auto kSecondLook = std::chrono::duration_cast<milliseconds>(
      std::chrono::duration<double>(WorldEventRules::kSecondLookDelay));

  // Seconds from now until then; none once it has passed.
  static double secondsUntil(Clock::time_point then) {
    return std::max(0.0, std::chrono::duration<double>(then - Clock::now()).count());
  }

  // The device's info as it answers it now, from inside the namespace.
  std::string deviceInfo() const {
    auto curl = run({"ip", "netns", "exec", namespace_, "curl", "-sS", "--max-time", "10",
                     "http://192.168.255.249:8008/setup/sorvik_info"});
    curl->waitForExit(20);
    return curl->output();
  }

  // The networks the device keeps, from inside the namespace.
  std::string configuredNetworks() const {
    auto curl = run({"ip", "netns", "exec", namespace_, "curl", "-sS", "--max-time", "10",
                     "http://192.168.255.249:8008/setup/configured_networks"});
    curl->waitForExit(20);
    return curl->output();
  }

  // The device took the name and joined Home, and keeps Home for its next start.
  void expectNamedAndKeepingHome(const std::string& name) const {
    const auto info = deviceInfo();
    EXPECT_NE(info.find("\"name\":\"" + name + "\""), std::string::npos) << info;
    EXPECT_NE(info.find("\"ssid\":\"Home\""), std::string::npos) << info;
    const auto networks = configuredNetworks();
    EXPECT_NE(networks.find("\"ssid\":\"Home\""), std::string::npos) << networks;
  }

  // Makes a program of the session's the desktop's browser: it writes the environment it was
  // started with, then the link it was given, into the file it returns.
  std::filesystem::path installBrowser() const {
    const auto& root = session.root();
    const auto written = root / "browser-environment";
    const auto browser = root / "browser";
    std::ofstream(browser) << "#!/bin/sh\nenv > \"$0.tmp\"\necho \"link=$1\" >> \"$0.tmp\"\n"
                              "mv \"$0.tmp\" \""
                           << written.string() << "\"\n";
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(root / "data" / "applications");
    std::ofstream(root / "data" / "applications" / "kbtest-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << browser.string()
        << " %u\nMimeType=x-scheme-handler/https;\n";
    std::filesystem::create_directories(root / "config");
    std::ofstream(root / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=kbtest-browser.desktop\n";
    return written;
  }

  // The window's picture once it has settled on the screen of a step; null, and a failure that
  // keeps the last picture, when it did not in time.
  std::shared_ptr<const platform::Image> reachScreen(const kbtest::ProgramWindow& window,
                                                     const ChildProcess& app,
                                                     const std::string& step,
                                                     const kbtest::ProgramWindow::Shows& shows,
                                                     double seconds = 60) const {
    auto picture = window.awaitSettled(shows, seconds);
    EXPECT_TRUE(picture) << "no " << step << " screen; " << keptPicture(window, step) << "\n"
                         << app.output();
    return picture;
  }

  // From the intro through the code and the country that the list marks to the name.
  void walkFromTheIntroToTheName(const kbtest::ProgramWindow& window,
                                 const ChildProcess& app) const {
    ASSERT_TRUE(reachScreen(window, app, "intro", SetupScreens::intro, 90));
    ASSERT_TRUE(window.click(286, 49));  // Next
    ASSERT_TRUE(reachScreen(window, app, "code", SetupScreens::code));
    ASSERT_TRUE(window.click(286, 49));  // Next
    std::optional<int> marked;
    ASSERT_TRUE(reachScreen(window, app, "country", [&](const auto& w, const auto& a) {
      marked = SetupScreens::markedCountry(w, a);
      return marked.has_value();
    }));
    EXPECT_NEAR(*marked, 324, 60) << "the marked country away from the list's middle";
    ASSERT_TRUE(window.click(160, *marked));
    ASSERT_TRUE(reachScreen(window, app, "name", SetupScreens::name));
  }

  // The same, then off the hotspot to "Connection lost".
  void walkFromTheIntroOffTheHotspot(const kbtest::ProgramWindow& window,
                                     const ChildProcess& app) const {
    ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheName(window, app));
    ASSERT_TRUE(joinWifi("none"));
    ASSERT_TRUE(reachScreen(window, app, "lost hotspot", SetupScreens::lostHotspot, 30));
  }

  // From the intro on with the device's own name to the Wi-Fi form.
  void walkFromTheIntroToTheWiFiForm(const kbtest::ProgramWindow& window,
                                     const ChildProcess& app) const {
    ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheName(window, app));
    ASSERT_TRUE(window.click(286, 49));  // Next
    ASSERT_TRUE(reachScreen(window, app, "Wi-Fi form", SetupScreens::wifiForm));
  }

  // From the Wi-Fi form to the password field of the network "Home", which has the keys.
  void chooseTheHomeNetwork(const kbtest::ProgramWindow& window, const ChildProcess& app) const {
    ASSERT_TRUE(window.click(160, 174));  // Choose a network
    ASSERT_TRUE(reachScreen(window, app, "network list", SetupScreens::networks));
    ASSERT_TRUE(window.click(118, 100));  // Home
    ASSERT_TRUE(reachScreen(window, app, "password", SetupScreens::passwordField));
  }

  // On the name screen, whose field has the keyboard: a new name typed over the device's, then
  // on to the Wi-Fi form.
  void nameTheDevice(const kbtest::ProgramWindow& window, const ChildProcess& app,
                     const std::string& name) const {
    ASSERT_TRUE(window.key({"ctrl+a"}));
    ASSERT_TRUE(window.type(name));
    ASSERT_TRUE(window.click(286, 49));  // Next
    ASSERT_TRUE(reachScreen(window, app, "Wi-Fi form", SetupScreens::wifiForm));
  }

  // On the name screen, whose field has the keyboard: text typed after the device's name. The
  // picture once the field shows it; null, and a failure, when it does not.
  std::shared_ptr<const platform::Image> typeAfterTheName(const kbtest::ProgramWindow& window,
                                                          const std::string& text) const {
    const auto named = window.capture();
    if (!named || !window.type(text)) {
      ADD_FAILURE() << "nothing typed";
      return nullptr;
    }
    auto typed = window.awaitSettled(
        [&](const platform::Image& w, const kbtest::DeviceArea& a) {
          return SetupScreens::name(w, a) && differingPixels(*named, w, a, kNameFieldRows) > 150;
        },
        30);
    EXPECT_TRUE(typed) << keptPicture(window, "typed name");
    return typed;
  }

  // From the intro to the name screen with " Attic" typed after the device's name (the picture
  // of it), and another program's window opened to turn to.
  void walkToTheTypedNameBesideAnotherWindow(const kbtest::ProgramWindow& window,
                                             const ChildProcess& app,
                                             std::shared_ptr<const platform::Image>& typed,
                                             OtherWindow& other) const {
    ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheName(window, app));
    typed = typeAfterTheName(window, " Attic");
    ASSERT_TRUE(typed);
    other = openAnotherWindow();
    ASSERT_TRUE(other.program);
  }

  // Off the hotspot, after a return that the app saw no earlier than the test made it: nothing
  // gives way before that return's wait is over, and the set-up gives way to the device list then.
  void giveWayOnceTheWaitIsOver(const kbtest::ProgramWindow& window, const ChildProcess& app,
                                Clock::time_point returned) const {
    EXPECT_FALSE(window.awaitPicture(SetupScreens::deviceList,
                                     secondsUntil(returned + kSecondLook - milliseconds(250))))
        << keptPicture(window, "list within the wait");
    ASSERT_TRUE(
        reachScreen(window, app, "device list after the wait", SetupScreens::deviceList, 60));
  }

  // The name screen's field, where a picture shows the name typed.
  static constexpr std::pair<int, int> kNameFieldRows{152, 193};

  // On the Wi-Fi form: the network "Home" chosen and its password typed.
  void typeTheHomePassword(const kbtest::ProgramWindow& window, const ChildProcess& app) const {
    ASSERT_NO_FATAL_FAILURE(chooseTheHomeNetwork(window, app));
    ASSERT_TRUE(window.type("open sesame"));
    ASSERT_TRUE(reachScreen(window, app, "typed password", SetupScreens::passwordTyped));
  }

  // From the intro to the progress: the device named, Home's password typed, "Set up" pressed;
  // the progress as it first showed.
  void walkToTheProgress(const kbtest::ProgramWindow& window, const ChildProcess& app,
                         const std::string& name,
                         std::shared_ptr<const platform::Image>& progress) const {
    ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheName(window, app));
    ASSERT_NO_FATAL_FAILURE(nameTheDevice(window, app, name));
    ASSERT_NO_FATAL_FAILURE(typeTheHomePassword(window, app));
    ASSERT_TRUE(window.click(281, 49));  // Set up
    progress = window.awaitPicture(SetupScreens::progress, 30);
    ASSERT_TRUE(progress) << "no progress screen; " << keptPicture(window, "progress");
  }

  // "Set up", then the progress until the end screen, once the app has found the device on the
  // home network.
  void setUpToTheEnd(const kbtest::ProgramWindow& window, const ChildProcess& app) const {
    ASSERT_TRUE(window.click(281, 49));  // Set up
    EXPECT_TRUE(window.awaitPicture(SetupScreens::progress, 30))
        << "no progress screen; " << keptPicture(window, "progress");
    ASSERT_TRUE(reachScreen(window, app, "end", SetupScreens::end, 180));
  }
};

TEST_F(KestrelboxSetupWalkTest, FromTheTermsToTheEndScreenByClicksAndKeys) {
  const auto browsed = installBrowser();
  // A newcomer in English, whose own country the country list marks, with a setting of their
  // own for the toolkit's debugging, which the app changes for its own drawing.
  auto [app, pid] =
      start({"--on-hotspot"}, {"LANG=en_US.UTF-8", "LC_ALL=", "LANGUAGE=", "GDK_DEBUG=keynav"});
  ASSERT_FALSE(pid.empty()) << app->output();
  ASSERT_TRUE(app->waitForOutput("kestrelbox: showing app state 1\n", 60)) << app->output();
  const auto window = kbtest::ProgramWindow::await(session);
  ASSERT_TRUE(window);

  ASSERT_TRUE(reachScreen(*window, *app, "terms", SetupScreens::terms));
  ASSERT_TRUE(window->click(160, 462));  // Accept
  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheName(*window, *app));
  // The field has the keyboard with the device's name in it.
  ASSERT_NO_FATAL_FAILURE(nameTheDevice(*window, *app, "Attic"));
  ASSERT_NO_FATAL_FAILURE(typeTheHomePassword(*window, *app));
  ASSERT_NO_FATAL_FAILURE(setUpToTheEnd(*window, *app));

  // The device took the name typed and joined the network chosen with the password typed.
  const auto info = deviceInfo();
  EXPECT_NE(info.find("\"name\":\"Attic\""), std::string::npos) << info;
  EXPECT_NE(info.find("\"ssid\":\"Home\""), std::string::npos) << info;
  EXPECT_NE(info.find("\"connected\":true"), std::string::npos) << info;

  // "Learn more" starts the browser with the user's environment, not the app's drawing settings.
  ASSERT_TRUE(window->click(160, 457));
  EXPECT_TRUE(
      app->waitForOutput([&](const std::string&) { return std::filesystem::exists(browsed); }, 30))
      << "no browser started; " << keptPicture(*window, "learn more");
  // One line a variable, each after a line break.
  const auto environment = "\n" + maintest::readFile(browsed);
  EXPECT_NE(environment.find("\nGDK_DEBUG=keynav\n"), std::string::npos) << environment;
  EXPECT_NE(environment.find("\nGSK_RENDERER=cairo\n"), std::string::npos) << environment;
  EXPECT_EQ(environment.find("WEBKIT_DISABLE"), std::string::npos) << environment;
  EXPECT_NE(environment.find("\nlink=https://"), std::string::npos) << environment;

  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// A password copied with its line break (a terminal's line, a file's) pastes into the password
// field as the password alone: the device joins the network with it.
// Presses repeated faster than the screens change lead one screen a press: Return twice on the
// name leaves one Wi-Fi form (Back comes to the name), and a double click on "Set up" sets the
// device up once, to the end.
TEST_F(KestrelboxSetupWalkTest, RepeatedPressesLeadOneScreenAtATime) {
  auto [app, pid, window] = startTheSetUp();
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheName(*window, *app));
  ASSERT_TRUE(window->key({"ctrl+a"}));
  ASSERT_TRUE(window->type("Den"));
  ASSERT_TRUE(window->key({"--delay", "50", "Return", "Return"}));
  ASSERT_TRUE(reachScreen(*window, *app, "Wi-Fi form", SetupScreens::wifiForm));
  ASSERT_TRUE(window->click(24, 49));  // Back
  ASSERT_TRUE(reachScreen(*window, *app, "name after Back", SetupScreens::name));
  ASSERT_TRUE(window->click(286, 49));  // Next
  ASSERT_TRUE(reachScreen(*window, *app, "Wi-Fi form again", SetupScreens::wifiForm));

  ASSERT_NO_FATAL_FAILURE(typeTheHomePassword(*window, *app));
  ASSERT_TRUE(window->doubleClick(281, 49, 80));  // Set up
  ASSERT_TRUE(reachScreen(*window, *app, "end", SetupScreens::end, 180));
  expectNamedAndKeepingHome("Den");
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

TEST_F(KestrelboxSetupWalkTest, APasswordPastedWithItsLineBreakJoinsTheNetwork) {
  auto [app, pid, window] = startTheSetUp();
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheWiFiForm(*window, *app));
  ASSERT_NO_FATAL_FAILURE(chooseTheHomeNetwork(*window, *app));

  // Another program copies the line; it holds the clipboard once it waits for requests, and the
  // paste asks it for the line.
  auto copier = run({"xclip", "-quiet", "-verbose", "-selection", "clipboard", "-i"});
  copier->write("open sesame\n");
  copier->closeInput();
  ASSERT_TRUE(copier->waitForOutput("Waiting for selection request number 1", 10))
      << copier->output();
  ASSERT_TRUE(window->key({"ctrl+v"}));
  ASSERT_TRUE(reachScreen(*window, *app, "pasted password", SetupScreens::passwordTyped));
  ASSERT_NO_FATAL_FAILURE(setUpToTheEnd(*window, *app));

  const auto info = deviceInfo();
  EXPECT_NE(info.find("\"ssid\":\"Home\""), std::string::npos) << info;
  EXPECT_NE(info.find("\"connected\":true"), std::string::npos) << info;
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// The rows of the device's screen in the range drawn as a dark line across it.
std::vector<int> lineRows(const platform::Image& w, const kbtest::DeviceArea& a, int top,
                          int bottom) {
  std::vector<int> rows;
  for (int y = top; y < bottom; ++y)
    if (SetupScreens::fieldLines(w, a, y, y + 1) == 1) rows.push_back(y);
  return rows;
}

// The bands of rows below the navigation bar with text on them, from the top down.
std::vector<std::pair<int, int>> textBands(const platform::Image& w, const kbtest::DeviceArea& a) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 64; y < kbtest::DeviceArea::kHeight; ++y) {
    const int dark = a.count(w, 8, y, 312, y + 1, [](const platform::Image::Pixel& p) {
      return p.red < 120 && p.green < 120 && p.blue < 120;
    });
    if (dark == 0 || dark > 280) continue;
    if (!bands.empty() && bands.back().second == y) {
      bands.back().second = y + 1;
    } else {
      bands.emplace_back(y, y + 1);
    }
  }
  return bands;
}

// On the desktop the keyboard is the computer's own: the form of a network of another name keeps
// its whole height while its password field has the focus, from the explanation's first line to
// the device's MAC address at its bottom. Once Return has ended the editing, Tab brings the keys
// back to the form's first field and Shift+Tab to its last.
TEST_F(KestrelboxSetupWalkTest, TheOtherNetworkFormKeepsItsWholeHeightWhileThePasswordIsFocused) {
  auto [app, pid, window] = startTheSetUp();
  ASSERT_TRUE(window);
  const auto reach = [&](const std::string& step, const kbtest::ProgramWindow::Shows& shows) {
    return reachScreen(*window, *app, step, shows);
  };

  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheWiFiForm(*window, *app));
  ASSERT_TRUE(window->click(160, 174));  // Choose a network
  ASSERT_TRUE(reach("network list", SetupScreens::networks));
  ASSERT_TRUE(window->click(118, 144));  // Other network…
  // Its name's field has the focus.
  ASSERT_TRUE(reach("other network", [](const auto& w, const auto& a) {
    return SetupScreens::wifiForm(w, a) && lineRows(w, a, 130, 310).size() == 4;
  }));
  ASSERT_TRUE(window->type("Cellar"));
  ASSERT_TRUE(window->click(160, 272));  // Security
  ASSERT_TRUE(reach("security list", [](const auto& w, const auto& a) {
    return SetupScreens::hasBackChevron(w, a) && a.count(w, 250, 30, 316, 68, isBlue) == 0 &&
           a.count(w, 8, 210, 120, 250, isDark) > 50;
  }));
  ASSERT_TRUE(window->click(118, 232));  // WPA2
  // The form comes back with the password field below the security row; the field takes the
  // focus, and shows the caret while it has it.
  const auto passwordForm = [](bool focused) {
    return [focused](const platform::Image& w, const kbtest::DeviceArea& a) {
      const auto lines = lineRows(w, a, 64, 400);
      return SetupScreens::hasSetUpButton(w, a) && lines.size() == 5 &&
             (a.count(w, 8, lines[3] + 1, 312, lines[4], isBlue) > 5) == focused;
    };
  };
  const auto chosen = reach("focused password", passwordForm(true));
  ASSERT_TRUE(chosen);
  ASSERT_TRUE(window->key({"Return"}));
  const auto unfocused = reach("password", passwordForm(false));
  ASSERT_TRUE(unfocused);
  const auto area = kbtest::DeviceArea::of(*unfocused);
  const auto lines = lineRows(*unfocused, area, 64, 400);
  const auto bands = textBands(*unfocused, area);
  // The explanation's first line right below the navigation bar; the MAC address's line below
  // the field and its checkbox.
  ASSERT_GE(bands.size(), 3u) << keptPicture(*window, "password");
  EXPECT_LT(bands.front().first, 100) << keptPicture(*window, "password");
  EXPECT_GT(bands.back().first, lines.back() + 30) << keptPicture(*window, "password");
  ASSERT_TRUE(window->click(160, (lines[3] + lines[4]) / 2));
  const auto clicked = reach("clicked password", passwordForm(true));
  ASSERT_TRUE(clicked);

  for (const auto& [how, focused] :
       {std::pair{"as chosen", chosen}, std::pair{"clicked", clicked}}) {
    SCOPED_TRACE(how);
    EXPECT_EQ(differingPixels(*focused, *unfocused, area, bands.front()), 0);
    EXPECT_EQ(differingPixels(*focused, *unfocused, area, bands.back()), 0);
    // Nothing moved: only the field shows otherwise, its caret for its placeholder.
    EXPECT_EQ(differingPixels(*focused, *unfocused, area, {64, lines[3] + 1}), 0);
    EXPECT_EQ(differingPixels(*focused, *unfocused, area, {lines[4], kbtest::DeviceArea::kHeight}),
              0);
  }

  // Which field shows the caret: the name's between the second and third lines, the password's
  // between the fourth and fifth.
  const auto caretIn = [&](int top, int bottom) {
    return [top, bottom](const platform::Image& w, const kbtest::DeviceArea& a) {
      return SetupScreens::hasSetUpButton(w, a) && a.count(w, 8, top + 1, 312, bottom, isBlue) > 5;
    };
  };
  const auto darkIn = [&](const platform::Image& w, int top, int bottom) {
    return area.count(w, 8, top + 1, 312, bottom, isDark);
  };
  ASSERT_TRUE(window->key({"Return"}));
  ASSERT_TRUE(reach("password after Return", passwordForm(false)));
  ASSERT_TRUE(window->key({"Tab"}));
  const auto tabbed = reach("name after Tab", caretIn(lines[1], lines[2]));
  ASSERT_TRUE(tabbed);
  // Typing reaches the name again.
  ASSERT_TRUE(window->type("s"));
  EXPECT_TRUE(reach("name typed after Tab", [&](const platform::Image& w, const auto& a) {
    return caretIn(lines[1], lines[2])(w, a) &&
           darkIn(w, lines[1], lines[2]) > darkIn(*tabbed, lines[1], lines[2]) + 10;
  }));
  ASSERT_TRUE(window->key({"Return"}));
  ASSERT_TRUE(reach("name after Return", [&](const platform::Image& w, const auto& a) {
    return SetupScreens::hasSetUpButton(w, a) && !caretIn(lines[1], lines[2])(w, a) &&
           !caretIn(lines[3], lines[4])(w, a);
  }));
  ASSERT_TRUE(window->key({"shift+Tab"}));
  EXPECT_TRUE(reach("password after Shift+Tab", passwordForm(true)));

  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// The first row below the navigation bar crossed by an unbroken dark run of 60 points: the top
// of a picture (the intro's device, the code screen's TV), never of text.
std::optional<int> pictureTop(const platform::Image& w, const kbtest::DeviceArea& a, int width,
                              int height) {
  for (int y = 64; y < height; ++y) {
    int run = 0;
    for (int x = 0; x < width; ++x) {
      run = isDark(a.at(w, x, y)) ? run + 1 : 0;
      if (run >= 60) return y;
    }
  }
  return std::nullopt;
}

// On the small phone both the intro and the code screen fit upright and scroll only when turned.
// Scrolled to their end in landscape and turned back, each shows from its top again, as before.
TEST_F(KestrelboxSetupWalkTest, AScreenScrolledInLandscapeShowsFromItsTopWhenTurnedBack) {
  using Image = platform::Image;
  using Area = kbtest::DeviceArea;
  auto [app, pid, window] = startTheSetUp();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->awaitSettled(SetupScreens::intro, 60)) << keptPicture(*window, "intro");
  ASSERT_TRUE(window->chooseFromMenu("320 × 480"));

  const auto upright = [](const Image& w) { return Area::of(w, 320, 480); };
  const auto turned = [](const Image& w) { return Area::of(w, 480, 320); };
  // The screen upright, settled, with its picture's top; empty when it did not come.
  const auto uprightTop = [&](const std::string& step, const kbtest::ProgramWindow::Shows& shows) {
    std::optional<int> top;
    const auto picture = window->awaitSettled(
        [&](const Image& w, const Area&) {
          top = pictureTop(w, upright(w), 320, 480);
          return w.pixelHeight() > w.pixelWidth() && shows(w, upright(w)) && top;
        },
        60);
    EXPECT_TRUE(picture) << "no " << step << "; " << keptPicture(*window, step);
    return picture ? top : std::nullopt;
  };
  // Left into landscape, the wheel turned to the screen's end, and right back upright.
  const auto scrollTurnedAndTurnBack = [&](const std::string& step) {
    ASSERT_TRUE(window->chooseFromMenu("Rotate Left"));
    std::optional<int> top;
    const auto landscape = window->awaitSettled(
        [&](const Image& w, const Area&) {
          top = pictureTop(w, turned(w), 480, 320);
          return w.pixelWidth() > w.pixelHeight() && top;
        },
        60);
    ASSERT_TRUE(landscape) << keptPicture(*window, step + " turned");
    const Area area = turned(*landscape);
    for (int notch = 0; notch < 6; ++notch)
      ASSERT_TRUE(window->wheel(area.x + 240, area.y + 200, true));
    ASSERT_TRUE(window->awaitSettled(
        [&](const Image& w, const Area&) {
          const auto now = pictureTop(w, turned(w), 480, 320);
          return w.pixelWidth() > w.pixelHeight() && now && *now < *top;
        },
        60))
        << "the turned " << step << " did not scroll; " << keptPicture(*window, step + " scrolled");
    ASSERT_TRUE(window->chooseFromMenu("Rotate Right"));
  };

  const auto introTop = uprightTop("intro", SetupScreens::intro);
  ASSERT_TRUE(introTop);
  ASSERT_NO_FATAL_FAILURE(scrollTurnedAndTurnBack("intro"));
  EXPECT_EQ(uprightTop("intro turned back", SetupScreens::hasNextButton), introTop);

  const auto intro = window->capture();
  ASSERT_TRUE(intro);
  ASSERT_TRUE(window->clickWindow(upright(*intro).x + 286, upright(*intro).y + 49));  // Next
  const auto codeTop = uprightTop("code", SetupScreens::code);
  ASSERT_TRUE(codeTop);
  ASSERT_NO_FATAL_FAILURE(scrollTurnedAndTurnBack("code"));
  EXPECT_EQ(uprightTop("code turned back", SetupScreens::hasNextButton), codeTop);

  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// A desktop user joins the device's hotspot from the desktop's own menu while the window stays
// open on the device list, which shows the device as it is before its set-up ("Den", on no
// network): the set-up begins. Leaving the hotspot on the way shows the screen that asks to join
// it again; joining it again takes that away and the name typed so far stays. Once "Set up" is
// pressed, the computer leaving the hotspot is part of the road to the end screen. The list then
// shows the device as the set-up left it.
TEST_F(KestrelboxSetupWalkTest, TheHotspotJoinedWhileTheAppRunsLeadsTheSetUp) {
  agreeToTheTerms(true);
  auto [app, pid] = start({}, {"LANG=en_US.UTF-8", "LC_ALL=", "LANGUAGE="});
  ASSERT_FALSE(pid.empty()) << app->output();
  // The first screen drawn is the start screen, or already the device list where the device was
  // found before the window showed (a loaded machine draws late).
  ASSERT_TRUE(app->waitForOutput(
      [](const std::string& output) {
        return output.find("kestrelbox: showing app state 2\n") != std::string::npos ||
               output.find("kestrelbox: showing app state 5\n") != std::string::npos;
      },
      60))
      << app->output();
  const auto window = kbtest::ProgramWindow::await(session);
  ASSERT_TRUE(window);
  // The start screen gives way to the list of the device it finds.
  ASSERT_TRUE(reachScreen(*window, *app, "device list", SetupScreens::listedDen));

  ASSERT_TRUE(joinWifi("hotspot"));
  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheName(*window, *app));
  const auto typed = typeAfterTheName(*window, " Attic");
  ASSERT_TRUE(typed);

  ASSERT_TRUE(joinWifi("none"));
  ASSERT_TRUE(reachScreen(*window, *app, "lost hotspot", SetupScreens::lostHotspot, 30));
  ASSERT_TRUE(joinWifi("hotspot"));
  const auto back = reachScreen(*window, *app, "name again", SetupScreens::name, 30);
  ASSERT_TRUE(back);
  // The caret may blink apart; the name is the one typed.
  EXPECT_LT(differingPixels(*typed, *back, kbtest::DeviceArea::of(*back), kNameFieldRows), 60)
      << keptPicture(*window, "name again");

  ASSERT_TRUE(window->click(286, 49));  // Next
  ASSERT_TRUE(reachScreen(*window, *app, "Wi-Fi form", SetupScreens::wifiForm));
  ASSERT_NO_FATAL_FAILURE(typeTheHomePassword(*window, *app));
  ASSERT_TRUE(window->click(281, 49));  // Set up
  ASSERT_TRUE(joinWifi("none"));
  ASSERT_TRUE(reachScreen(*window, *app, "end", SetupScreens::end, 180));

  const auto info = deviceInfo();
  EXPECT_NE(info.find("\"name\":\"Den Attic\""), std::string::npos) << info;
  EXPECT_NE(info.find("\"ssid\":\"Home\""), std::string::npos) << info;

  // The list, through the side panel, has the device under its new name, and its settings the
  // network it joined. One click: a second one could close a panel still on its way.
  ASSERT_TRUE(window->click(29, 51));
  ASSERT_TRUE(window->awaitPicture(SetupScreens::sidePanel, 30)) << keptPicture(*window, "panel");
  ASSERT_TRUE(window->click(96, 111));  // Devices
  ASSERT_TRUE(
      reachScreen(*window, *app, "device list with the new name", SetupScreens::listedDenAttic));
  ASSERT_TRUE(window->click(120, 117));
  ASSERT_TRUE(reachScreen(
      *window, *app, "device settings with the network", [](const auto& w, const auto& a) {
        return SetupScreens::hasBackChevron(w, a) && a.count(w, 200, 132, 300, 155, isBlue) > 20;
      }));
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// From "Set up" to the end screen the computer leaves the device's hotspot as part of the road.
// A user who minimises the window while waiting and restores it keeps the set-up: the end
// screen comes, and the device has the name typed and the network chosen.
TEST_F(KestrelboxSetupWalkTest, AMinimiseDuringTheProgressKeepsTheSetUp) {
  auto [app, pid, window] = startTheSetUp();
  ASSERT_TRUE(window);
  std::shared_ptr<const platform::Image> progress;
  ASSERT_NO_FATAL_FAILURE(walkToTheProgress(*window, *app, "Attic Room", progress));
  ASSERT_TRUE(joinWifi("none"));
  ASSERT_TRUE(window->minimise());
  ASSERT_TRUE(window->restore());
  ASSERT_TRUE(reachScreen(*window, *app, "end", SetupScreens::end, 180));

  expectNamedAndKeepingHome("Attic Room");
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// A size chosen from the window's menu during the progress waits for the set-up's end, which a
// new start would cut short: the device ends named and with its network saved, and the app,
// started anew at the size chosen, says in a dialog how the set-up ended.
TEST_F(KestrelboxSetupWalkTest, ASizeChosenDuringTheProgressWaitsForTheSetUpsEnd) {
  using Image = platform::Image;
  using Area = kbtest::DeviceArea;
  auto [app, pid, window] = startTheSetUp();
  ASSERT_TRUE(window);
  std::shared_ptr<const platform::Image> progress;
  ASSERT_NO_FATAL_FAILURE(walkToTheProgress(*window, *app, "Attic Room", progress));
  ASSERT_TRUE(window->chooseFromMenu("375 × 667"));

  // The device takes seconds to join the network (it goes through its stages for a second
  // each): meanwhile the progress stays as it was. The window keeps the width its title bar
  // needs: the taller screen tells the new size.
  const int phoneHeight = progress->pixelHeight();
  const auto taller = [&](const Image& w) { return w.pixelHeight() >= phoneHeight + 50; };
  EXPECT_FALSE(window->awaitPicture([&](const Image& w, const Area&) { return taller(w); }, 1))
      << keptPicture(*window, "taller at once");

  // The dialog's box over the dimmed screen of the new start: the screen's white is grey.
  const auto told = window->awaitSettled(
      [&](const Image& w, const Area&) {
        if (!taller(w)) return false;
        const auto area = Area::of(w, 375, 667);
        const auto over = area.at(w, 20, 120);
        const auto box = area.at(w, 300, 270);
        return over.red < 200 && over.green < 200 && over.blue < 200 && box.red > 245 &&
               box.green > 245 && box.blue > 245;
      },
      180);
  EXPECT_TRUE(told) << "no end told at the new size; " << keptPicture(*window, "end told") << "\n"
                    << app->output();

  expectNamedAndKeepingHome("Attic Room");
  const auto info = deviceInfo();
  EXPECT_NE(info.find("\"connected\":true"), std::string::npos) << info;
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// Off the hotspot, "Connection lost" gives the way out a phone gives: the user who comes back to
// the window from another one finds the device list; one who presses Escape too.
TEST_F(KestrelboxSetupWalkTest, ConnectionLostGivesWayWhenTheUserComesBack) {
  // A user who has seen the idle-screen's welcome: the start screen, and then the list, come at
  // once.
  auto [app, pid, window] = startTheSetUp(true);
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroOffTheHotspot(*window, *app));

  const auto other = openAnotherWindow();
  ASSERT_TRUE(other.program);
  ASSERT_TRUE(focusWindow(other.id));
  // While the user is away nothing changes.
  ASSERT_TRUE(reachScreen(*window, *app, "lost hotspot", SetupScreens::lostHotspot, 30));
  ASSERT_TRUE(window->focus());
  ASSERT_TRUE(reachScreen(*window, *app, "device list", SetupScreens::deviceList, 60));

  // Once more, by Escape.
  ASSERT_TRUE(joinWifi("hotspot"));
  ASSERT_TRUE(reachScreen(*window, *app, "intro", SetupScreens::intro, 60));
  ASSERT_TRUE(window->click(286, 49));  // Next
  ASSERT_TRUE(reachScreen(*window, *app, "code", SetupScreens::code));
  ASSERT_TRUE(joinWifi("none"));
  ASSERT_TRUE(reachScreen(*window, *app, "lost hotspot", SetupScreens::lostHotspot, 30));
  ASSERT_TRUE(window->key({"Escape"}));
  ASSERT_TRUE(reachScreen(*window, *app, "device list", SetupScreens::deviceList, 60));
  other.program->terminate();
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// Off the hotspot, a return to the window waits a few seconds for a join before it drops the
// set-up. A join within them ends the wait: the hotspot lost again soon after shows "Connection
// lost" until the user joins again, and the name typed is still there. A later return waits its
// own few seconds: the set-up gives way only once the wait after the latest return is over.
TEST_F(KestrelboxSetupWalkTest, AReturnOffTheHotspotWaitsForTheJoinOfItsOwnReturn) {
  auto [app, pid, window] = startTheSetUp(true);
  ASSERT_TRUE(window);
  std::shared_ptr<const platform::Image> typed;
  OtherWindow other;
  ASSERT_NO_FATAL_FAILURE(walkToTheTypedNameBesideAnotherWindow(*window, *app, typed, other));

  // Back to the window off the hotspot, joined, and the hotspot lost again.
  ASSERT_TRUE(joinWifi("none"));
  ASSERT_TRUE(reachScreen(*window, *app, "lost hotspot", SetupScreens::lostHotspot, 30));
  ASSERT_TRUE(focusWindow(other.id));
  const auto firstBack = Clock::now();
  ASSERT_TRUE(window->focus());
  ASSERT_TRUE(joinWifi("hotspot"));
  const auto joined = reachScreen(*window, *app, "name after the join", SetupScreens::name, 30);
  ASSERT_TRUE(joined);
  // The caret may blink apart; the name is the one typed.
  EXPECT_LT(differingPixels(*typed, *joined, kbtest::DeviceArea::of(*joined), kNameFieldRows), 60)
      << keptPicture(*window, "name after the join");
  ASSERT_TRUE(joinWifi("none"));
  ASSERT_TRUE(reachScreen(*window, *app, "lost hotspot again", SetupScreens::lostHotspot, 30));
  // Past the wait of that return the screen still asks to join.
  std::this_thread::sleep_until(firstBack + kSecondLook + milliseconds(2000));
  ASSERT_TRUE(
      reachScreen(*window, *app, "lost hotspot after the wait", SetupScreens::lostHotspot, 5));

  // Back, away, and back again well within the first of these returns' wait. The app saw the
  // latest return no earlier than the test made it, so nothing gives way before its wait is
  // over, though the first one's ended well before.
  ASSERT_TRUE(focusWindow(other.id));
  const auto back = Clock::now();
  ASSERT_TRUE(window->focus());
  std::this_thread::sleep_until(back + milliseconds(1500));
  ASSERT_TRUE(focusWindow(other.id));
  std::this_thread::sleep_until(back + milliseconds(3000));
  const auto backAgain = Clock::now();
  ASSERT_TRUE(window->focus());
  ASSERT_NO_FATAL_FAILURE(giveWayOnceTheWaitIsOver(*window, *app, backAgain));
  other.program->terminate();
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// The link leaves the hotspot while the window is minimised, where nothing asks for it. Restored,
// the window asks at once to join it again; a join (from the desktop's menu: away from the
// window and back) brings back the name typed. Left off the hotspot, the set-up asks for the
// whole wait after the restore and then gives way.
TEST_F(KestrelboxSetupWalkTest, AHotspotLostWhileMinimisedIsAskedForOnTheRestore) {
  auto [app, pid, window] = startTheSetUp(true);
  ASSERT_TRUE(window);
  std::shared_ptr<const platform::Image> typed;
  OtherWindow other;
  ASSERT_NO_FATAL_FAILURE(walkToTheTypedNameBesideAnotherWindow(*window, *app, typed, other));

  ASSERT_TRUE(window->minimise());
  ASSERT_TRUE(joinWifi("none"));
  // Restored as a window manager restores a window: mapped, and given the keys.
  ASSERT_TRUE(window->restore());
  ASSERT_TRUE(window->focus());
  ASSERT_TRUE(window->awaitPicture(SetupScreens::lostHotspot, 30))
      << keptPicture(*window, "lost hotspot on the restore");
  ASSERT_TRUE(joinWifi("hotspot"));
  ASSERT_TRUE(focusWindow(other.id));
  ASSERT_TRUE(window->focus());
  const auto back = reachScreen(*window, *app, "name after the join", SetupScreens::name, 30);
  ASSERT_TRUE(back);
  EXPECT_LT(differingPixels(*typed, *back, kbtest::DeviceArea::of(*back), kNameFieldRows), 60)
      << keptPicture(*window, "name after the join");

  ASSERT_TRUE(window->minimise());
  ASSERT_TRUE(joinWifi("none"));
  const auto restored = Clock::now();
  ASSERT_TRUE(window->restore());
  ASSERT_TRUE(window->focus());
  ASSERT_TRUE(window->awaitPicture(SetupScreens::lostHotspot, 30))
      << keptPicture(*window, "lost hotspot on the second restore");
  ASSERT_NO_FATAL_FAILURE(giveWayOnceTheWaitIsOver(*window, *app, restored));
  other.program->terminate();
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// The window's own menu is no return from another window: opened and closed over "Connection
// lost", by Escape and by its button, it leaves the screen asking to join until the user does.
TEST_F(KestrelboxSetupWalkTest, TheWindowsOwnMenuIsNoReturn) {
  auto [app, pid, window] = startTheSetUp(true);
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroOffTheHotspot(*window, *app));

  ASSERT_FALSE(window->openMenu().empty());
  ASSERT_TRUE(window->key({"Escape"}));
  ASSERT_TRUE(window->awaitMenuClosed());
  ASSERT_FALSE(window->openMenu().empty());
  ASSERT_TRUE(window->closeMenuByItsButton());
  const auto closed = Clock::now();
  EXPECT_FALSE(window->awaitPicture(SetupScreens::deviceList,
                                    secondsUntil(closed + kSecondLook + milliseconds(3000))))
      << keptPicture(*window, "list after the menu");
  ASSERT_TRUE(
      reachScreen(*window, *app, "lost hotspot after the menu", SetupScreens::lostHotspot, 5));
  ASSERT_TRUE(joinWifi("hotspot"));
  ASSERT_TRUE(reachScreen(*window, *app, "name after the join", SetupScreens::name, 30));
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// Under a window manager that frames the windows and leaves the focus to the pointer, the keys
// are the frame's, the top-level window under the pointer: the window's own menu, opened and
// closed there, is no return either.
TEST_F(KestrelboxSetupWalkTest, TheWindowsOwnMenuIsNoReturnInAFrame) {
  auto manager = run({KB_FRAMING_WINDOW_MANAGER});
  ASSERT_TRUE(manager->waitForOutput("framing\n", 20)) << manager->output();
  auto [app, pid, window] = startTheSetUp(true);
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroToTheName(*window, *app));
  // The program took the focus as its window showed: from now on the pointer, on the window
  // since the last click, has it (window 1 is PointerRoot).
  ASSERT_EQ(run({"xdotool", "windowfocus", "1"})->waitForExit(20), 0);
  ASSERT_TRUE(joinWifi("none"));
  ASSERT_TRUE(reachScreen(*window, *app, "lost hotspot", SetupScreens::lostHotspot, 30));

  ASSERT_FALSE(window->openMenu().empty());
  ASSERT_TRUE(window->key({"Escape"}));
  ASSERT_TRUE(window->awaitMenuClosed());
  ASSERT_FALSE(window->openMenu().empty());
  ASSERT_TRUE(window->closeMenuByItsButton());
  ASSERT_FALSE(window->openMenu().empty());
  ASSERT_TRUE(window->key({"Escape"}));
  ASSERT_TRUE(window->awaitMenuClosed());
  const auto closed = Clock::now();
  EXPECT_FALSE(window->awaitPicture(SetupScreens::deviceList,
                                    secondsUntil(closed + kSecondLook + milliseconds(3000))))
      << keptPicture(*window, "list after the menu in a frame");
  ASSERT_TRUE(reachScreen(*window, *app, "lost hotspot after the menu in a frame",
                          SetupScreens::lostHotspot, 5));
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// A turn to another window and back while the app is busy is a departure and a return all the
// same, though the app handles the window's deactivation only once the keys are back.
TEST_F(KestrelboxSetupWalkTest, AwayAndBackWhileTheAppIsBusyIsAReturn) {
  auto [app, pid, window] = startTheSetUp(true);
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(walkFromTheIntroOffTheHotspot(*window, *app));
  const auto other = openAnotherWindow();
  ASSERT_TRUE(other.program);

  // Stopped, the app stands for one that is busy: it reads the display only once it goes on.
  ASSERT_TRUE(signalTheProgram(*app, pid, SIGSTOP));
  const bool away = focusWindow(other.id);
  const bool back = window->focus();
  const auto returned = Clock::now();
  ASSERT_TRUE(signalTheProgram(*app, pid, SIGCONT));
  ASSERT_TRUE(away && back);
  // The set-up gives way once the return's wait is over, and not before.
  EXPECT_FALSE(window->awaitPicture(SetupScreens::deviceList,
                                    secondsUntil(returned + kSecondLook - milliseconds(250))))
      << keptPicture(*window, "list within the wait");
  ASSERT_TRUE(reachScreen(*window, *app, "device list after the return", SetupScreens::deviceList,
                          secondsUntil(returned + kSecondLook + milliseconds(30000))));
  other.program->terminate();
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// On the tablet the list marks the device whose settings show beside it, also once the window is
// restored (the search begun then finds the device again) and once the user is back from
// another window.
TEST_F(KestrelboxSetupWalkTest, TheTabletListMarksTheDeviceShownAfterARestoreAndAReturn) {
  using Image = platform::Image;
  using Area = kbtest::DeviceArea;
  agreeToTheTerms(true);
  auto [app, pid] = start({}, {"LANG=en_US.UTF-8", "LC_ALL=", "LANGUAGE="});
  ASSERT_FALSE(pid.empty()) << app->output();
  const auto window = kbtest::ProgramWindow::await(session, 60);
  ASSERT_TRUE(window);
  // The window's menu button takes clicks once the window has drawn its first screen.
  ASSERT_TRUE(app->waitForOutput("kestrelbox: showing app state ", 60)) << app->output();
  ASSERT_TRUE(window->chooseFromMenu("Pad"));
  const auto pad = [](const Image& w) { return Area::of(w, 768, 1024); };
  // The device's row ("Den") in the list on the left, and whether it is marked (blue across).
  const auto listed = [&](const Image& w) {
    return w.pixelWidth() > 768 && pad(w).count(w, 8, 90, 80, 115, isDark) > 30 &&
           pad(w).at(w, 310, 300).red > 200;
  };
  const auto marked = [&](const Image& w) {
    return w.pixelWidth() > 768 && pad(w).count(w, 0, 70, 300, 130, isBlue) > 10000;
  };
  const auto settingsShown = [&](const Image& w) {
    return pad(w).count(w, 600, 266, 740, 290, isBlue) > 20;
  };
  ASSERT_TRUE(reachScreen(*window, *app, "tablet's device list",
                          [&](const Image& w, const Area&) { return listed(w); }));
  const auto now = window->capture();
  ASSERT_TRUE(now);
  ASSERT_TRUE(window->clickWindow(pad(*now).x + 120, pad(*now).y + 117));  // Den
  ASSERT_TRUE(
      reachScreen(*window, *app, "marked device beside its settings",
                  [&](const Image& w, const Area&) { return marked(w) && settingsShown(w); }));

  ASSERT_TRUE(window->minimise());
  ASSERT_TRUE(window->restore());
  ASSERT_TRUE(window->focus());
  ASSERT_TRUE(
      reachScreen(*window, *app, "device marked again after the restore",
                  [&](const Image& w, const Area&) { return marked(w) && settingsShown(w); }));

  const auto other = openAnotherWindow();
  ASSERT_TRUE(other.program);
  ASSERT_TRUE(focusWindow(other.id));
  ASSERT_TRUE(window->focus());
  // A moment later, once anything the return set off has run.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_TRUE(reachScreen(
      *window, *app, "device still marked after the return",
      [&](const Image& w, const Area&) { return marked(w) && settingsShown(w); }, 10));
  other.program->terminate();
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// The rows where the lines of a page's text start in a part of the device's screen: the tops of
// the runs of rows that hold anything off the page's white (its anti-aliasing too, which joins a
// line's parts).
std::vector<int> lineTops(const platform::Image& w, const kbtest::DeviceArea& a, int left, int top,
                          int right, int bottom) {
  const auto ink = [](const platform::Image::Pixel& p) {
    return p.red < 200 && p.green < 200 && p.blue < 200;
  };
  std::vector<int> tops;
  bool inLine = false;
  for (int y = top; y < bottom; ++y) {
    const bool inked = a.count(w, left, y, right, y + 1, ink) > 0;
    if (inked && !inLine) tops.push_back(y);
    inLine = inked;
  }
  return tops;
}

// The distance between the last two lines of the notice's paragraph, under its heading; 0
// without them.
int noticeLinePitch(const platform::Image& w, const kbtest::DeviceArea& a, int left, int right) {
  const auto tops = lineTops(w, a, left, 85, right, 400);
  return tops.size() >= 3 ? tops.back() - tops[tops.size() - 2] : 0;
}

// From the idle screen through the side panel's "Devices" to the device's general settings, on
// the phone.
void walkToTheGeneralSettings(const kbtest::ProgramWindow& window, const ChildProcess& app) {
  using Image = platform::Image;
  using Area = kbtest::DeviceArea;
  const auto reach = [&](const char* step, const kbtest::ProgramWindow::Shows& shows) {
    const bool reached = window.awaitSettled(shows, 60) != nullptr;
    EXPECT_TRUE(reached) << "no " << step << "\n" << app.output();
    return reached;
  };

  // The side panel, by its button (its blue header over a dimmed screen), and its "Devices" row.
  // One click: a second one could close a panel still on its way on a loaded machine.
  ASSERT_TRUE(window.click(29, 51));
  ASSERT_TRUE(window.awaitPicture(
      [](const Image& w, const Area& a) {
        const auto header = a.at(w, 250, 40);
        return header.blue > 200 && header.red < 120 && a.at(w, 310, 300).red < 200;
      },
      30))
      << app.output();
  ASSERT_TRUE(window.click(96, 111));

  // The device's row ("Den"), its settings with the general row ("Build 1.0" in blue).
  ASSERT_TRUE(reach("device list", [](const Image& w, const Area& a) {
    return a.count(w, 8, 90, 80, 115, isDark) > 30 && a.count(w, 0, 0, 260, 60, isBlue) == 0;
  }));
  ASSERT_TRUE(window.click(120, 117));
  ASSERT_TRUE(reach("device settings", [](const Image& w, const Area& a) {
    return SetupScreens::hasBackChevron(w, a) && a.count(w, 240, 266, 300, 290, isBlue) > 20;
  }));
  ASSERT_TRUE(window.click(120, 278));  // General

  // The licence link above the blue "Check for offers" button.
  ASSERT_TRUE(reach("general settings", [](const Image& w, const Area& a) {
    return a.count(w, 100, 393, 220, 414, isBlue) > 30 &&
           a.count(w, 30, 495, 290, 530, isBlue) > 3000;
  }));
}

// The device's open-source licences, reached through its settings as a user reaches them: the
// page shows the notice the device serves, not an empty page; on the tablet, in the settings
// pane, its text is as large as on the phone, upright and turned.
TEST_F(KestrelboxSmokeTest, TheDevicesOpenSourceLicencesShowTheNoticeItServes) {
  using Image = platform::Image;
  using Area = kbtest::DeviceArea;
  // Agreed before, so that the tablet's start (which opens no link again) leads to the devices.
  agreeToTheTerms(true);
  auto [app, pid, window] = startOnTheIdleScreen();
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(walkToTheGeneralSettings(*window, *app));
  ASSERT_TRUE(window->click(160, 403));  // Open-source licences
  const auto reach = [&](const char* step, const kbtest::ProgramWindow::Shows& shows) {
    const bool reached = window->awaitSettled(shows, 60) != nullptr;
    EXPECT_TRUE(reached) << "no " << step << "\n" << app->output();
    return reached;
  };

  // The notice's large heading and its paragraph under the navigation bar, once loading has
  // ended (an empty page has no dark pixel there).
  const auto shown = window->awaitSettled(
      [](const Image& w, const Area& a) {
        return a.count(w, 0, 85, 320, 160, isDark) > 1500 &&
               a.count(w, 0, 160, 320, 300, isDark) > 1000;
      },
      60);
  ASSERT_TRUE(shown) << "no notice on the licences page; " << keptPicture(*window, "licences")
                     << "\n"
                     << app->output();
  const int phonePitch = noticeLinePitch(*shown, Area::of(*shown), 0, 320);
  ASSERT_GT(phonePitch, 12) << "no lines under the notice's heading";

  // The same road on the tablet, where the settings are the pane right of the list (from 320).
  ASSERT_TRUE(window->chooseFromMenu("Pad"));
  const auto pad = [](const Image& w) { return Area::of(w, 768, 1024); };
  const auto clickPad = [&](int x, int y) {
    const auto now = window->capture();
    return now && window->clickWindow(pad(*now).x + x, pad(*now).y + y);
  };
  // Its start screen gives way to the device it finds.
  ASSERT_TRUE(reach("tablet's device list", [&](const Image& w, const Area&) {
    return w.pixelWidth() > 768 && pad(w).count(w, 8, 90, 80, 115, isDark) > 30 &&
           pad(w).at(w, 310, 300).red > 200;
  }));
  ASSERT_TRUE(clickPad(120, 117));  // Den
  ASSERT_TRUE(reach("tablet's device settings", [&](const Image& w, const Area&) {
    return pad(w).count(w, 600, 266, 740, 290, isBlue) > 20;
  }));
  ASSERT_TRUE(clickPad(495, 275));  // General
  // The general settings' blue "Check for offers" button, in pixels.
  const auto offersButton = [](const Image& w, const Area& a) {
    return a.count(w, 380, 495, 710, 530, isBlue);
  };
  ASSERT_TRUE(reach("tablet's general settings", [&](const Image& w, const Area&) {
    return pad(w).count(w, 470, 393, 620, 414, isBlue) > 30 && offersButton(w, pad(w)) > 3000;
  }));
  ASSERT_TRUE(clickPad(544, 403));  // Open-source licences
  // The pane laid out to the screen's right edge, with the notice in it. The general settings
  // have text there too and stay a while after the click on a loaded machine: their button tells
  // them apart.
  const auto notice = [&](const Image& w, const Area& a, int right) {
    const auto edge = a.at(w, right - 20, 600);
    return edge.red > 245 && edge.blue > 245 && a.count(w, 330, 85, right, 300, isDark) > 300 &&
           offersButton(w, a) == 0;
  };
  const auto upright =
      window->awaitSettled([&](const Image& w, const Area&) { return notice(w, pad(w), 768); }, 60);
  ASSERT_TRUE(upright) << "no notice on the tablet\n" << app->output();
  EXPECT_EQ(noticeLinePitch(*upright, pad(*upright), 330, 768), phonePitch);

  ASSERT_TRUE(window->chooseFromMenu("Rotate Left"));
  const auto turned = [](const Image& w) { return Area::of(w, 1024, 768); };
  const auto landscape = window->awaitSettled(
      [&](const Image& w, const Area&) {
        return w.pixelWidth() > w.pixelHeight() && notice(w, turned(w), 1024);
      },
      60);
  ASSERT_TRUE(landscape) << "no notice on the turned tablet\n" << app->output();
  EXPECT_EQ(noticeLinePitch(*landscape, turned(*landscape), 330, 1024), phonePitch);

  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// The general settings scrolled to their end stay there through a turn of the window and back,
// as they would had the page not turned.
TEST_F(KestrelboxSmokeTest, TheGeneralSettingsScrolledToTheirEndStayThereThroughATurnAndBack) {
  using Image = platform::Image;
  using Area = kbtest::DeviceArea;
  auto [app, pid, window] = startOnTheIdleScreen();
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(walkToTheGeneralSettings(*window, *app));
  const auto top = window->awaitSettled([](const Image&, const Area&) { return true; }, 10);
  ASSERT_TRUE(top);
  for (int step = 0; step < 10; ++step) ASSERT_TRUE(window->wheel(160, 300, true));
  const auto moved = [&top](const Image& w, const Area& a) {
    return differingPixels(*top, w, a, {0, 568}) > 1000;
  };
  const auto end = window->awaitSettled(moved, 10);
  ASSERT_TRUE(end) << "the page did not scroll; " << keptPicture(*window, "general scrolled");
  ASSERT_TRUE(window->chooseFromMenu("Rotate Right"));
  ASSERT_TRUE(window->awaitSettled(
      [](const Image& w, const Area&) { return w.pixelWidth() > w.pixelHeight(); }, 30));
  ASSERT_TRUE(window->chooseFromMenu("Rotate Left"));
  const auto back = window->awaitSettled(
      [](const Image& w, const Area&) { return w.pixelHeight() > w.pixelWidth(); }, 30);
  ASSERT_TRUE(back);
  EXPECT_LT(differingPixels(*end, *back, Area::of(*back), {0, 568}), 200)
      << keptPicture(*window, "general after the turn and back");
  EXPECT_TRUE(askToEnd(*app, pid));
  EXPECT_EQ(app->waitForExit(30), 0) << app->output();
}

// Wrong arguments end with 2, the reason and the usage on standard error. The help says what
// the README says of a start: the URL's limit, the refusals' exit status, the window brought to
// the front by a start again.
TEST(KestrelboxArgumentsTest, HelpAndWrongArgumentsNeedNoDisplay) {
  ChildProcess help({KESTRELBOX_PATH, "--help"});
  EXPECT_EQ(help.waitForExit(30), 0);
  EXPECT_NE(help.output().find("Usage: kestrelbox [launch URL]"), std::string::npos)
      << help.output();
  // Each as one line, wherever the two wrap.
  const auto unwrapped = [](const std::string& text) {
    return std::regex_replace(text, std::regex(R"(\s+)"), " ");
  };
  const auto readme = unwrapped(maintest::readFile(KB_SOURCE_DIR "/README.md"));
  const auto helpText = unwrapped(help.output());
  std::smatch limit;
  ASSERT_TRUE(std::regex_search(readme, limit, std::regex(R"(whole up to ([0-9,]+) bytes)")));
  EXPECT_NE(helpText.find(limit[0].str()), std::string::npos) << help.output();
  EXPECT_NE(readme.find("(exit 2)"), std::string::npos);
  EXPECT_NE(helpText.find("ends with exit status 2"), std::string::npos) << help.output();
  EXPECT_NE(readme.find("app's window comes to the front"), std::string::npos);
  EXPECT_NE(helpText.find("app's window comes to the front"), std::string::npos) << help.output();

  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--verbose"}, "kestrelbox: unknown option '--verbose'\n"},
      {{""}, "kestrelbox: the launch URL is empty\n"},
      {{"kestrelbox://home?x source"},
       "kestrelbox: the launch URL 'kestrelbox://home?x source' is not a URL: a space at "
       "position "
       "20\n"},
      {{"home%zz"},
       "kestrelbox: the launch URL 'home%zz' is not a URL: a broken %-escape at "
       "position 5\n"},
      {{"::bad"},
       "kestrelbox: the launch URL '::bad' is not a URL: no scheme before the ':' at "
       "position 1\n"},
      {{"home"}, "kestrelbox: the launch URL 'home' has no scheme\n"},
      {{"  "}, "kestrelbox: the launch URL '  ' is not a URL: a space at position 1\n"},
      {{"foo://bar"},
       "kestrelbox: the launch URL 'foo://bar' has the scheme foo:, which the app does not open\n"},
      {{"https://example.com"},
       "kestrelbox: the launch URL 'https://example.com' has the scheme https:, which the app does "
       "not open\n"},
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
