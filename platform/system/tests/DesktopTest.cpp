/*
 * Tests the desktop integration against a private desktop made of temporary XDG folders,
 * shell-script handlers and an associations file. The launcher looks up a scheme's handler there
 * and starts it, and the handler answers by writing a file the test waits for while running the
 * main run loop. Other tests check the text of a desktop entry, its installation, and the full
 * path from an installed entry to a running single instance. The folders and variables are shared
 * by the whole process, so tests use different schemes and output files to stay apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/RunLoop.h"
#include "platform/system/DesktopEntry.h"
#include "platform/system/GioUrlLauncher.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/UserEnvironment.h"
#include "platform/system/tests/SystemTestSupport.h"
#include "tests/fixtures/ScopedEnvironmentVariable.h"

namespace platform {
namespace {

using systemtest::readFile;

// Creates missing parent folders first, since the stream would not. The mode is changed last, once
// the script has its content.
void writeFile(const std::string& path, const std::string& text, bool executable = false) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
  if (executable) ::chmod(path.c_str(), 0755);
}

// Removes a directory when the process ends.
struct RemovedAtExit {
  std::string path;
  ~RemovedAtExit() {
    // The overload with an error code is used because an exception leaving a destructor during
    // exit would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// One temporary desktop for the whole process (the desktop library reads the XDG variables
// once): its own data and configuration directories and no system ones, with a handler program
// for the scheme "kbtest-echo" that writes the URL it was given into a file, and one for
// "kbtest-env" that writes its environment into one. It goes when the process ends.
class DesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A repeated run in the same process keeps the first desktop, because the library would not
    // notice changed variables.
    if (!root_.empty()) return;
    char pattern[] = "/tmp/kb-desktop-XXXXXX";
    root_ = ::mkdtemp(pattern);
    // A function-local static is destroyed at normal process exit, not at the end of the suite, so
    // the folders outlive anything the library still does with them between tests.
    static const RemovedAtExit removal{root_};
    for (const auto& [variable, dir] :
         std::vector<std::pair<const char*, const char*>>{{"HOME", "home"},
                                                          {"XDG_DATA_HOME", "data"},
                                                          {"XDG_CONFIG_HOME", "config"},
                                                          {"XDG_DATA_DIRS", "system-data"},
                                                          {"XDG_CONFIG_DIRS", "system-config"},
                                                          {"XDG_RUNTIME_DIR", "run"}}) {
      std::filesystem::create_directories(root_ + "/" + dir + "/applications");
      ::setenv(variable, (root_ + "/" + dir).c_str(), 1);
    }
    ::chmod((root_ + "/run").c_str(), 0700);
    // The script writes the argument count and the first argument to a temporary name and then
    // renames it. A rename appears in one step, so a test that sees the file can read its full
    // content.
    writeFile(root_ + "/bin/echo-handler",
              "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + root_ + "/echoed.tmp\"\nmv \"" +
                  root_ + "/echoed.tmp\" \"" + root_ + "/echoed\"\n",
              true);
    // The %u in Exec stands for a single URL, and the MimeType line is what ties the program to
    // the scheme.
    writeFile(root_ + "/data/applications/kbtest-echo.desktop",
              "[Desktop Entry]\nType=Application\nName=Echo\nExec=" + root_ +
                  "/bin/echo-handler %u\nMimeType=x-scheme-handler/kbtest-echo;\n");
    writeFile(root_ + "/bin/env-handler",
              "#!/bin/sh\nenv > \"" + root_ + "/env.tmp\"\nmv \"" + root_ + "/env.tmp\" \"" +
                  root_ + "/env\"\n",
              true);
    writeFile(root_ + "/data/applications/kbtest-env.desktop",
              "[Desktop Entry]\nType=Application\nName=Env\nExec=" + root_ +
                  "/bin/env-handler %u\nMimeType=x-scheme-handler/kbtest-env;\n");
    // The comment and the text/plain line have no handler here; they are content that a later
    // installation must leave in place.
    writeFile(root_ + "/config/mimeapps.list",
              "# kept\n[Default Applications]\nx-scheme-handler/kbtest-echo=kbtest-echo.desktop\n"
              "x-scheme-handler/kbtest-env=kbtest-env.desktop\ntext/plain=editor.desktop\n");
  }

  static std::string root_;
};
std::string DesktopTest::root_;

TEST_F(DesktopTest, LauncherStartsTheSchemesHandlerWithTheUrlAsOneArgument) {
  GioUrlLauncher launcher;
  // A bare scheme with its colon is enough for the question, and upper case matches as well, since
  // schemes ignore case.
  EXPECT_TRUE(launcher.canOpenUrl("kbtest-echo:"));
  EXPECT_TRUE(launcher.canOpenUrl("KBTEST-ECHO://host/path"));
  EXPECT_FALSE(launcher.canOpenUrl("kbtest-unknown:"));
  EXPECT_FALSE(launcher.canOpenUrl("no url at all"));
  EXPECT_FALSE(launcher.canOpenUrl("/relative/path"));
  // The error starts with code 0, so the comparisons below prove that each failed call has set it.
  // A well-formed URL without a handler and text that is no URL get different codes.
  Error error(UrlLauncher::kErrorDomain, 0);
  EXPECT_FALSE(launcher.openUrl("kbtest-unknown://x", &error));
  EXPECT_EQ(error, Error(UrlLauncher::kErrorDomain, UrlLauncher::kNoProgram));
  EXPECT_EQ(error.localizedDescription(), "No program opens kbtest-unknown links.");
  EXPECT_FALSE(launcher.openUrl("/relative/path", &error));
  EXPECT_EQ(error, Error(UrlLauncher::kErrorDomain, UrlLauncher::kNotAUrl));

  // The semicolon, ampersand, $(), and quote would each mean something to a shell. The expected
  // "1|" before the URL shows that it arrived as one argument.
  const std::string url = "kbtest-echo://open/?q=a;b&c=$(id)'x";
  ASSERT_TRUE(launcher.openUrl(url));
  const std::string echoed = root_ + "/echoed";
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return std::filesystem::exists(echoed); }, 10));
  EXPECT_EQ(readFile(echoed), "1|" + url) << "no shell split or expanded it";
}

// The program changes a few variables of its own environment for its own drawing; a handler it
// starts sees the user's environment as the user gave it.
TEST_F(DesktopTest, HandlerGetsTheUsersEnvironmentNotThisProgramsSettings) {
  // Two cases are prepared: GDK_DEBUG has a value of the user's that the program then changes,
  // while the next three are absent and get added. The handler must see the old value in the first
  // case and no variable at all in the second.
  const kbtest::ScopedEnvironmentVariable debug("GDK_DEBUG", "foo");
  const kbtest::ScopedEnvironmentVariable renderer("GSK_RENDERER", nullptr);
  const kbtest::ScopedEnvironmentVariable compositing("WEBKIT_DISABLE_COMPOSITING_MODE", nullptr);
  const kbtest::ScopedEnvironmentVariable monitor("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR",
                                                  nullptr);
  const kbtest::ScopedEnvironmentVariable plain("KB_TEST_PLAIN", "kept");
  UserEnvironment environment;
  environment.setForThisProgram("GSK_RENDERER", "cairo", false);
  environment.setForThisProgram("GDK_DEBUG", "foo,gl-disable", true);
  environment.setForThisProgram("WEBKIT_DISABLE_COMPOSITING_MODE", "1", false);
  environment.setForThisProgram("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", false);
  // Confirms that this process really carries the changed value, as otherwise the handler's "foo"
  // would prove nothing.
  ASSERT_STREQ(std::getenv("GDK_DEBUG"), "foo,gl-disable");

  GioUrlLauncher launcher(environment);
  ASSERT_TRUE(launcher.openUrl("kbtest-env://x"));
  const std::string written = root_ + "/env";
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return std::filesystem::exists(written); }, 10));
  std::istringstream lines(readFile(written));
  // Removed after reading, so that a repeated run waits for fresh output instead of finding this
  // one.
  std::filesystem::remove(written);
  std::map<std::string, std::string> seen;
  // Splits at the first equals sign, so a value may contain more of them. Lines without one, such
  // as the continuation of a multi-line value, are skipped.
  for (std::string line; std::getline(lines, line);)
    if (const auto equals = line.find('='); equals != std::string::npos)
      seen[line.substr(0, equals)] = line.substr(equals + 1);
  EXPECT_EQ(seen["GDK_DEBUG"], "foo");
  EXPECT_EQ(seen["KB_TEST_PLAIN"], "kept");
  for (const char* added : {"GSK_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE",
                            "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR"})
    EXPECT_FALSE(seen.contains(added)) << added << "=" << seen[added];
}

TEST_F(DesktopTest, EntryTextQuotesTheProgramAndListsTheSchemes) {
  DesktopEntry entry{"com.example.App",
                     "Example \\ App",
                     "/opt/my app/\"$x`\\%bin",
                     {"examplex", "Example-Call.back"}};
  EXPECT_EQ(entry.text(),
            "[Desktop Entry]\nType=Application\nName=Example \\\\ App\n"
            "Exec=\"/opt/my app/\\\\\"\\\\$x\\\\`\\\\\\\\%%bin\" %u\nTerminal=false\n"
            "StartupWMClass=com.example.App\n"
            "MimeType=x-scheme-handler/examplex;x-scheme-handler/example-call.back;\n");

  // Each entry breaks one rule: a slash in the id, a line break in the name that would add a key
  // of its own, a relative program path, a line break in that path, a scheme that starts with a
  // digit, and one with a space.
  for (const auto& bad : std::vector<DesktopEntry>{
           {"com/example", "A", "/bin/a", {}},
           {"com.example", "A\nExec=/bin/evil", "/bin/a", {}},
           {"com.example", "A", "relative/a", {}},
           {"com.example", "A", "/bin/a\n", {}},
           {"com.example", "A", "/bin/a", {"1bad"}},
           {"com.example", "A", "/bin/a", {"has space"}},
       })
    EXPECT_FALSE(bad.text()) << bad.name << bad.executable;
}

TEST_F(DesktopTest, InstallingRefusesToReplaceAnUnreadableAssociationsFile) {
  const std::string config = root_ + "/broken-config";
  writeFile(config + "/mimeapps.list", "this is [not a key file\n");
  const DesktopEntry entry{"com.example.Broken", "Broken", "/bin/true", {"kbtest-broken"}};
  // The result is an optional error, so true means the installation failed. The associations file
  // must then still hold exactly what was there.
  EXPECT_TRUE(entry.install(root_ + "/broken-data", config));
  EXPECT_EQ(readFile(config + "/mimeapps.list"), "this is [not a key file\n");
}

// The whole road: the application registers its scheme, runs, and a URL that another program
// opens through the desktop reaches it through a second start that hands it over.
TEST_F(DesktopTest, UrlOpenedThroughTheDesktopReachesTheRunningApplication) {
  const DesktopEntry entry{
      "com.example.HandOver", "Hand-over", KB_HAND_OVER_HELPER, {"kbtest-handover"}};
  // Installs into the folders the launcher reads, which the variables of the fixture point to. The
  // existing associations file is extended, not rewritten from nothing.
  ASSERT_EQ(entry.install(DesktopEntry::defaultDataHome(), DesktopEntry::defaultConfigHome()),
            std::nullopt);
  const std::string list = readFile(root_ + "/config/mimeapps.list");
  EXPECT_NE(list.find("# kept"), std::string::npos);
  EXPECT_NE(list.find("text/plain=editor.desktop"), std::string::npos);
  EXPECT_NE(list.find("x-scheme-handler/kbtest-handover=com.example.HandOver.desktop"),
            std::string::npos);
  EXPECT_EQ(readFile(root_ + "/data/applications/com.example.HandOver.desktop"), entry.text());

  std::vector<std::vector<std::string>> received;
  // The claim comes before the URL is opened, so that the start made by the desktop finds an
  // instance to hand its URL to. The callback runs while the main run loop does.
  const auto running = SingleInstance::claim(
      "com.example.HandOver", {}, [&](const auto& urls) { received.push_back(urls); },
      SingleInstance::defaultDirectory());
  ASSERT_TRUE(running.instance);

  GioUrlLauncher launcher;
  // The desktop library notices new entries through file monitors of its own.
  ASSERT_TRUE(
      RunLoop::main().runUntil([&] { return launcher.canOpenUrl("kbtest-handover:"); }, 10));
  ASSERT_TRUE(launcher.openUrl("kbtest-handover://device/abc?x=1"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !received.empty(); }, 10));
  EXPECT_EQ(received[0], std::vector<std::string>{"kbtest-handover://device/abc?x=1"});
}

}  // namespace
}  // namespace platform
