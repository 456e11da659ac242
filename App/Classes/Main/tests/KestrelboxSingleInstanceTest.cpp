// The kestrelbox program for real, started the way the desktop starts it: one instance per user
// session (the session's own runtime directory), later starts handing their URL to it; and the
// desktop entry written only when asked. Real time is measured here on purpose: the display,
// the bus and the program run on their own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "OfflineDesktopTest.h"
#include "ProgramWindow.h"
#include "platform/core/Format.h"
#include "platform/system/SingleInstance.h"
#include "tests/fixtures/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using kbtest::ChildProcess;

constexpr const char* kHomeURL = "kestrelbox://home?x-source=Other";
constexpr const char* kTerms = "kestrelbox: showing app state 1\n";
constexpr const char* kHome = "kestrelbox: showing app state 6\n";
constexpr const char* kStatePrefix = "kestrelbox: showing app state ";

class KestrelboxSingleInstanceTest : public kbtest::OfflineDesktopTest {
 protected:
  // The program in the session, with its environment changed.
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& environment,
                                      const std::vector<std::string>& arguments = {}) const {
    std::vector<std::string> command{"env"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.emplace_back(KESTRELBOX_PATH);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return session.run(command);
  }
};

TEST_F(KestrelboxSingleInstanceTest, ALaterStartHandsItsUrlToTheRunningAppAndEnds) {
  // A fresh user sees the terms of service first.
  auto first = start({});
  ASSERT_TRUE(first->waitForOutput(kTerms, 60)) << first->output();

  // The URL opens the idle-screen home in the running app, as a launch URL does.
  auto second = session.run({KESTRELBOX_PATH, kHomeURL});
  EXPECT_EQ(second->waitForExit(30), 0) << second->output();
  EXPECT_EQ(second->output(), "");
  EXPECT_TRUE(first->waitForOutput(kHome, 30)) << first->output();

  // A plain start again only brings the running app's window to the front.
  auto third = session.run({KESTRELBOX_PATH});
  EXPECT_EQ(third->waitForExit(30), 0) << third->output();
  EXPECT_EQ(third->output(), "");
  EXPECT_EQ(first->waitForExit(0.5), std::nullopt) << first->output();
}

// The states the app said it shows, its first screen's included: one more for each URL it
// opens.
std::size_t statesSaid(const std::string& output) {
  std::size_t said = 0;
  for (auto at = output.find(kStatePrefix); at != std::string::npos;
       at = output.find(kStatePrefix, at + 1))
    ++said;
  return said;
}

// A URL handed to the running app shows the window it opens in, as a plain start again does:
// restored from a minimise (as a window manager minimises, unmapped: there is none on the test's
// display), raised over another program's window and given the keys.
TEST_F(KestrelboxSingleInstanceTest, AHandedOverUrlBringsTheWindowToTheFront) {
  auto first = start({});
  ASSERT_TRUE(first->waitForOutput(kTerms, 60)) << first->output();
  const auto window = kbtest::ProgramWindow::await(session);
  ASSERT_TRUE(window);
  // Another program's window over the app's.
  auto other = session.run(
      {"xmessage", "-geometry", "700x680+0+0", "-title", "Other Window", "another program"});
  auto search = session.run({"xdotool", "search", "--sync", "--name", "^Other Window$"});
  ASSERT_EQ(search->waitForExit(20), 0) << search->output();
  const std::string otherId = search->output().substr(0, search->output().find('\n'));
  const auto handOver = [&](const char* url) {
    auto later = session.run({KESTRELBOX_PATH, url});
    EXPECT_EQ(later->waitForExit(30), 0) << later->output();
  };
  std::size_t said = 1;
  const auto opened = [&] {
    ++said;
    return first->waitForOutput(
        [&](const std::string& output) { return statesSaid(output) >= said; }, 30);
  };

  ASSERT_TRUE(window->minimise());
  handOver(kHomeURL);
  ASSERT_TRUE(opened()) << first->output();
  EXPECT_TRUE(window->awaitFrontOf(otherId, 10)) << "not restored";

  ASSERT_EQ(session.run({"xdotool", "windowraise", otherId})->waitForExit(20), 0);
  ASSERT_EQ(session.run({"xdotool", "windowfocus", "--sync", otherId})->waitForExit(20), 0);
  handOver("kestrelbox://x-callback-url/open?x-source=Notes");
  ASSERT_TRUE(opened()) << first->output();
  EXPECT_TRUE(window->awaitFrontOf(otherId, 10)) << "left behind";

  // As a plain start again does.
  ASSERT_TRUE(window->minimise());
  auto plain = session.run({KESTRELBOX_PATH});
  EXPECT_EQ(plain->waitForExit(30), 0) << plain->output();
  EXPECT_TRUE(window->awaitFrontOf(otherId, 10)) << "not restored by a plain start";
  other->terminate();
}

// The app opens only URLs of the schemes it handles (in any case); a start with another URL
// ends with 2 and its reason, and the running app never hears of it.
TEST_F(KestrelboxSingleInstanceTest, OnlyUrlsOfTheAppsSchemesReachTheRunningApp) {
  auto first = start({"VXTVerboseLogging=1"});
  ASSERT_TRUE(first->waitForOutput(kTerms, 60)) << first->output();
  struct Case {
    std::string url;
    int status;
  };
  const std::vector<Case> cases{
      {"foo://bar", 2},
      {kHomeURL, 0},
      {"https://example.com", 2},
      {"KESTRELBOX://home", 0},
      {"com.veltra.sso.730264815937-q4kz9wtr2mvb7xpe0hn5ydsl3cgj8fau:/oauth2callback?state=x", 0},
  };
  std::size_t opened = 0;
  for (const auto& [url, status] : cases) {
    auto later = session.run({KESTRELBOX_PATH, url});
    EXPECT_EQ(later->waitForExit(30), status) << url << "\n" << later->output();
    if (status != 0) {
      EXPECT_NE(later->output().find("kestrelbox: the launch URL '" + url + "' has the scheme "),
                std::string::npos)
          << later->output();
      continue;
    }
    ++opened;
    EXPECT_TRUE(first->waitForOutput(
        [opened](const std::string& output) { return statesSaid(output) > opened; }, 30))
        << url << "\n"
        << first->output();
  }

  // Another build's start may hand over what this one does not open: the app drops it, and
  // opens the next. The app takes hand-overs in turn, so once it has said this one's state it
  // has said all it will of the starts above.
  std::optional<platform::Error> error;
  const auto claim = platform::SingleInstance::claim(
      "com.veltra.Kestrelbox", {"foo://bar", kHomeURL}, [](const auto&) {},
      (session.root() / "runtime" / "kestrelbox").string(), &error);
  EXPECT_TRUE(claim.handedOver);
  EXPECT_TRUE(claim.notHandedOver.empty());
  const std::string dropped = "kestrelbox does not open the handed-over URL 'foo://bar'";
  ASSERT_TRUE(first->waitForOutput(
      [&dropped](const std::string& output) {
        const auto at = output.find(dropped);
        return at != std::string::npos && output.find(kStatePrefix, at) != std::string::npos;
      },
      30))
      << first->output();
  EXPECT_EQ(statesSaid(first->output()), 1 + opened + 1) << first->output();
}

// A long URL reaches the running app whole, as any URL a command line holds; one the app does
// not open is refused with a reason that does not write the URL back.
TEST_F(KestrelboxSingleInstanceTest, ALongUrlReachesTheRunningAppWholeAndARefusalNamesItShortly) {
  auto first = start({});
  ASSERT_TRUE(first->waitForOutput(kTerms, 60)) << first->output();
  const std::string query = "kestrelbox://x-callback-url/open?x-source=";

  auto later = session.run({KESTRELBOX_PATH, query + std::string(130'000, 'n')});
  EXPECT_EQ(later->waitForExit(30), 0) << later->output().substr(0, 200);
  EXPECT_TRUE(later->output().empty()) << later->output().substr(0, 200);
  EXPECT_TRUE(first->waitForOutput(kHome, 30)) << first->output();

  auto malformed = session.run({KESTRELBOX_PATH, query + std::string(100'000, 'n') + " "});
  EXPECT_EQ(malformed->waitForExit(30), 2);
  const auto said = malformed->output();
  EXPECT_LT(said.size(), 1000u) << said.substr(0, 200);
  EXPECT_NE(said.find("(100043 bytes) is not a URL"), std::string::npos) << said.substr(0, 200);
  EXPECT_EQ(statesSaid(first->output()), 2u) << first->output();
}

// Without a runtime directory there is nowhere to meet: each start runs an app of its own, and
// says why at the verbose level.
TEST_F(KestrelboxSingleInstanceTest, WithoutARuntimeDirectoryEachStartRunsItsOwnApp) {
  const std::vector<std::string> noRuntime{"-u", "XDG_RUNTIME_DIR", "VXTVerboseLogging=1"};
  auto first = start(noRuntime);
  ASSERT_TRUE(first->waitForOutput(kTerms, 60)) << first->output();
  auto second = start(noRuntime, {kHomeURL});
  EXPECT_TRUE(second->waitForOutput(kHome, 60)) << second->output();
  EXPECT_NE(second->output().find("runs as an instance of its own"), std::string::npos)
      << second->output();
  EXPECT_EQ(first->output().find(kHome), std::string::npos) << first->output();
}

// A desktop matches the window to the installed entry by the window's class (X11: against the
// entry's StartupWMClass, else its file name; Wayland: the app id, the same name, against the
// file name), and so shows the window with the entry's name and icon.
TEST_F(KestrelboxSingleInstanceTest, TheWindowsClassIsTheInstalledEntrysName) {
  auto install = session.run({KESTRELBOX_PATH, "--install-desktop-entry"});
  ASSERT_EQ(install->waitForExit(30), 0) << install->output();
  std::vector<fs::path> entries;
  for (const auto& file : fs::directory_iterator(session.root() / "data" / "applications"))
    if (file.path().extension() == ".desktop") entries.push_back(file.path());
  ASSERT_EQ(entries.size(), 1u);
  const std::string name = entries[0].stem().string();
  const auto entry = maintest::readFile(entries[0]);
  EXPECT_NE(entry.find("\nStartupWMClass=" + name + "\n"), std::string::npos) << entry;

  auto program = start({});
  ASSERT_TRUE(program->waitForOutput(kTerms, 60)) << program->output();
  const auto window = kbtest::ProgramWindow::await(session);
  ASSERT_TRUE(window);
  const auto windowClass = window->windowClass();
  ASSERT_EQ(windowClass.size(), 2u);
  EXPECT_EQ(windowClass[1], name);
}

// The entry makes the program, by its absolute path, the handler of the app's URL schemes; no
// display needed.
TEST(KestrelboxDesktopEntryTest, InstallingTheEntryWritesItAndTheDefaultHandlers) {
  const fs::path root = fs::temp_directory_path() / platform::format("kb-entry-%d", ::getpid());
  fs::create_directories(root / "config");
  std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\ntext/plain=ed\n";
  ChildProcess install({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                        "XDG_DATA_HOME=" + (root / "data").string(),
                        "XDG_CONFIG_HOME=" + (root / "config").string(), KESTRELBOX_PATH,
                        "--install-desktop-entry"});
  EXPECT_EQ(install.waitForExit(30), 0) << install.output();
  const auto entryPath = root / "data" / "applications" / "com.veltra.Kestrelbox.desktop";
  EXPECT_NE(install.output().find(entryPath.string()), std::string::npos) << install.output();

  const auto entry = maintest::readFile(entryPath);
  EXPECT_NE(entry.find("Exec=\"" + fs::canonical(KESTRELBOX_PATH).string() + "\" %u\n"),
            std::string::npos)
      << entry;
  EXPECT_NE(entry.find("x-scheme-handler/kestrelbox;"), std::string::npos) << entry;
  const auto mimeapps = maintest::readFile(root / "config" / "mimeapps.list");
  for (const char* line :
       {"text/plain=ed", "x-scheme-handler/kestrelbox=com.veltra.Kestrelbox.desktop",
        "x-scheme-handler/com.veltra.sso.730264815937-q4kz9wtr2mvb7xpe0hn5ydsl3cgj8fau="
        "com.veltra.Kestrelbox.desktop"})
    EXPECT_NE(mimeapps.find(line), std::string::npos) << line << "\n" << mimeapps;

  // A configuration home that is a file: the reason, and 1.
  fs::remove_all(root / "config");
  std::ofstream(root / "config") << "not a directory";
  ChildProcess refused({"env", "XDG_DATA_HOME=" + (root / "data").string(),
                        "XDG_CONFIG_HOME=" + (root / "config").string(), KESTRELBOX_PATH,
                        "--install-desktop-entry"});
  EXPECT_EQ(refused.waitForExit(30), 1) << refused.output();
  EXPECT_TRUE(refused.output().starts_with("kestrelbox: the desktop entry was not installed: "))
      << refused.output();
  fs::remove_all(root);
}

}  // namespace
