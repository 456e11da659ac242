/*
 * Exercises XdgMailComposer with a shell script in place of the mail command and looks at what
 * reached it. The script stores its arguments and environment in files under a temporary root,
 * which the tests read back after compose() has run the main loop until the result arrives. PATH
 * is process-wide state: the fixture narrows it to the root's bin directory and puts it back at
 * the end. That directory starts empty, so a test without installCommand() sees a system with no
 * mail command.
 */
#include "platform/system/XdgMailComposer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/RunLoop.h"
#include "platform/system/UserEnvironment.h"
#include "platform/system/tests/SystemTestSupport.h"
#include "tests/fixtures/ScopedEnvironmentVariable.h"

namespace platform {
namespace {

using systemtest::readFile;

// Each null ends a part, so "a\0\0" gives "a" and an empty string. That keeps empty arguments
// visible, and anything after the last null is dropped.
std::vector<std::string> splitNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  return parts;
}

// A PATH holding only a stand-in mail command that records its arguments and its environment
// and exits with the given code.
class XdgMailComposerTest : public ::testing::Test {
 protected:
  XdgMailComposerTest() {
    char pattern[] = "/tmp/kb-mail-XXXXXX";
    root = ::mkdtemp(pattern);
    std::filesystem::create_directories(root + "/bin");
    // getenv returns a pointer into the environment, which setenv may invalidate, so the value is
    // copied before PATH changes.
    if (const char* path = std::getenv("PATH")) savedPath = path;
    ::setenv("PATH", (root + "/bin").c_str(), 1);
    composer.emplace(root + "/attachments");
  }
  ~XdgMailComposerTest() override {
    ::setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::remove_all(root);
  }

  // The script calls env by its full path because PATH no longer reaches the system's directories.
  // It ends each argument with a null, so line breaks inside a body stay part of one argument.
  void installCommand(int exitCode) {
    const std::string script = root + "/bin/xdg-email";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \""
                          << root << "/args\"\n/usr/bin/env > \"" << root << "/env\"\nexit "
                          << exitCode << "\n";
    ::chmod(script.c_str(), 0755);
  }

  // Returns an empty optional if no result came in time; comparing that with an expected result
  // then fails the test.
  std::optional<MailComposeResult> compose(const MailMessage& message) {
    std::optional<MailComposeResult> result;
    composer->compose(message, [&](MailComposeResult r) { result = r; });
    EXPECT_FALSE(result) << "reported later, on the run loop";
    RunLoop::main().runUntil([&] { return result.has_value(); }, 10);
    return result;
  }

  std::string root;
  std::string savedPath;
  std::optional<XdgMailComposer> composer;
};

TEST_F(XdgMailComposerTest, PassesTheMessageAsSeparateArguments) {
  installCommand(0);
  ASSERT_TRUE(composer->canSendMail());
  MailMessage message;
  // The second recipient looks like an option. It has to arrive inside the mailto argument, where
  // the command cannot take it for one.
  message.recipients = {"crash@example.com", "--help"};
  message.subject = "[Crash Report] App (v1.2)";
  // Brackets, a semicolon and a command substitution would be changed or run if the text went
  // through a shell.
  message.body = "App (v1.2)\n\n<Insert Comments Here>; $(id)";
  // The first attachment holds a null byte, which cuts the data short if it is treated as a C
  // string. The second has a name that would lead out of the attachment folder if used as a path.
  message.attachments = {{{'a', 0, 'b'}, "text/plain", "App-v1_2-500.txt"},
                         {{'x'}, "text/plain", "../../evil"}};
  ASSERT_EQ(compose(message), MailComposeResult::kHandedOver);

  const auto args = splitNul(readFile(root + "/args"));
  // One for --utf8, two each for subject and body, two for each of the two attachments, and one
  // for the address: 1 + 2 + 2 + 4 + 1 = 10.
  ASSERT_EQ(args.size(), 10u);
  EXPECT_EQ(args[0], "--utf8");
  EXPECT_EQ(args[1], "--subject");
  EXPECT_EQ(args[2], message.subject);
  EXPECT_EQ(args[3], "--body");
  EXPECT_EQ(args[4], message.body);
  EXPECT_EQ(args[5], "--attach");
  EXPECT_EQ(args[7], "--attach");
  EXPECT_EQ(args[9], "mailto:crash@example.com,--help");

  EXPECT_EQ(std::filesystem::path(args[6]).filename(), "App-v1_2-500.txt");
  EXPECT_EQ(readFile(args[6]), std::string("a\0b", 3));
  // Slashes turn into underscores while the dots stay, which leaves a single file name.
  EXPECT_EQ(std::filesystem::path(args[8]).filename(), ".._.._evil");
  EXPECT_EQ(readFile(args[8]), "x");
  for (const auto& path : {args[6], args[8]}) {
    EXPECT_EQ(path.rfind(root + "/attachments/mail-", 0), 0u) << path;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file type bits; what remains must allow reading and writing to the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

TEST_F(XdgMailComposerTest, TheMailProgramGetsTheUsersEnvironment) {
  // These stand for the environment the user started with; the values set through UserEnvironment
  // below are for this program and must not reach the mail command.
  const kbtest::ScopedEnvironmentVariable debug("GDK_DEBUG", "foo");
  const kbtest::ScopedEnvironmentVariable renderer("GSK_RENDERER", nullptr);
  UserEnvironment environment;
  environment.setForThisProgram("GDK_DEBUG", "foo,gl-disable", true);
  environment.setForThisProgram("GSK_RENDERER", "cairo", false);
  composer.emplace(root + "/attachments", environment);
  installCommand(0);
  ASSERT_EQ(compose({}), MailComposeResult::kHandedOver);
  // The added line break lets a variable on the first line be found by the same "\nNAME=" search
  // as the others.
  const std::string env = "\n" + readFile(root + "/env");
  EXPECT_NE(env.find("\nGDK_DEBUG=foo\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("\nGSK_RENDERER="), std::string::npos) << env;
  EXPECT_NE(env.find("\nPATH=" + root + "/bin\n"), std::string::npos) << env;
}

TEST_F(XdgMailComposerTest, ReportsAFailingOrMissingCommand) {
  EXPECT_FALSE(composer->canSendMail());
  EXPECT_EQ(compose({}), MailComposeResult::kFailed);
  installCommand(3);
  EXPECT_TRUE(composer->canSendMail());
  EXPECT_EQ(compose({}), MailComposeResult::kFailed);
  // The script records its arguments before it exits with 3, so this shows that it did run. An
  // empty message still passes its subject and body, but no mailto argument.
  EXPECT_EQ(splitNul(readFile(root + "/args")),
            (std::vector<std::string>{"--utf8", "--subject", "", "--body", ""}));
}

TEST_F(XdgMailComposerTest, RemovesAttachmentFoldersOlderThanADay) {
  installCommand(0);
  const std::string old = root + "/attachments/mail-old";
  std::filesystem::create_directories(old);
  // Set after the folder is created, since creating it stamps it with the present time.
  std::filesystem::last_write_time(
      old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
  const std::string recent = root + "/attachments/mail-recent";
  std::filesystem::create_directories(recent);
  MailMessage message;
  message.attachments = {{{'x'}, "text/plain", "a.txt"}};
  ASSERT_EQ(compose(message), MailComposeResult::kHandedOver);
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(recent));
}

}  // namespace
}  // namespace platform
