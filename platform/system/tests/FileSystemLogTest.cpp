/*
 * Writes log entries to a file below a temporary folder and reads them back through the same
 * class. A manual clock gives the entries exact times, which the comparisons and the filter by
 * time rely on. The tests also cover the size limit with its second file, lines the log did not
 * write, and a log without a path.
 */
#include "platform/system/FileSystemLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Clock.h"

namespace platform {
namespace {

class FileSystemLogTest : public ::testing::Test {
 protected:
  FileSystemLogTest() {
    char pattern[] = "/tmp/kb-syslog-XXXXXX";
    root = ::mkdtemp(pattern);
    // The folders state and log don't exist yet, so the first write has to create them.
    path = root + "/state/log/App.log";
  }
  ~FileSystemLogTest() override { std::filesystem::remove_all(root); }

  ScopedManualClock clock;
  std::string root;
  std::string path;
};

TEST_F(FileSystemLogTest, ReadsBackEveryEntryOrThoseSinceATime) {
  FileSystemLog log(path, "App");
  const double start = clock->now();
  // Holds a tab, a real line break and a backslash followed by n. The last two must stay distinct
  // on the way back.
  log.write(3, "first\tline\nwith \\n breaks");
  clock->advance(60);
  log.write(6, "second");
  clock->advance(0.5);
  // 42 is above the highest priority and is stored as 7.
  log.write(42, "clamped");

  const std::vector<SystemLogEntry> expected{{start, 3, "App", "first\tline\nwith \\n breaks"},
                                             {start + 60, 6, "App", "second"},
                                             {start + 60.5, 7, "App", "clamped"}};
  EXPECT_EQ(log.entries(), expected);
  // The start time is inclusive: the entry at exactly start + 60 is returned.
  EXPECT_EQ(log.entries(start + 60),
            std::vector<SystemLogEntry>(expected.begin() + 1, expected.end()));
  EXPECT_TRUE(log.entries(start + 61).empty());
  EXPECT_EQ(FileSystemLog(path, "Other").entries().size(), 3u) << "the file is the log";

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemLogTest, KeepsTwoFilesAtMostAndSkipsForeignLines) {
  FileSystemLog log(path, "App", 100);
  for (int i = 0; i < 10; ++i) {
    log.write(5, "entry " + std::to_string(i) + " padded to about forty bytes");
    clock->advance(1);
  }
  const auto entries = log.entries();
  // With a limit of 100, ten writes leave entries 8 and 9, one in the current file and one in the
  // older file; the next write replaces the older one.
  ASSERT_EQ(entries.size(), 2u) << "one line fills a file here";
  EXPECT_EQ(entries[0].message, "entry 8 padded to about forty bytes");
  EXPECT_EQ(entries[1].message, "entry 9 padded to about forty bytes");

  // The three lines fail in different ways: no fields, priority 9 outside the range, and nothing
  // at all. Reading skips them and still returns the entries before them.
  std::ofstream(path, std::ios::app) << "garbage\n1.5\t9\tApp\tbad priority\n\n";
  EXPECT_EQ(log.entries().size(), 2u);
}

TEST_F(FileSystemLogTest, DefaultPathIsInTheStateDirectory) {
  ::setenv("XDG_STATE_HOME", "/state", 1);
  EXPECT_EQ(FileSystemLog::defaultPath("App"), "/state/kestrelbox/log/App.log");
  // A name that would lead out of the log folder gives an empty path, and a log with an empty path
  // drops its writes without failing.
  EXPECT_EQ(FileSystemLog::defaultPath("../x"), "");
  FileSystemLog nowhere("", "App");
  nowhere.write(3, "lost");
  EXPECT_TRUE(nowhere.entries().empty());
}

}  // namespace
}  // namespace platform
