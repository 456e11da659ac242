// The kestrelbox program for real, started the way the desktop starts it: one instance per user
// session (the session's own runtime directory), later starts handing their URL to it; and the
// desktop entry written only when asked. Real time is measured here on purpose: the display,
// the bus and the program run on their own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "OfflineDesktopTest.h"
#include "platform/core/Format.h"
#include "tests/fixtures/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using kbtest::ChildProcess;

constexpr const char* kHomeURL = "kestrelbox://home?x-source=Other";
constexpr const char* kTerms = "kestrelbox: showing app state 1\n";
constexpr const char* kHome = "kestrelbox: showing app state 6\n";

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
