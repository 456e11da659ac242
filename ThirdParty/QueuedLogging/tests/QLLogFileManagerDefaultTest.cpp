/*
 * Exercises log file handling on real files in scratch directories: which names count as log
 * files, how a manager makes a current file and prunes archived ones, and how one file's metadata
 * is read, marked and renamed. The pruning test builds archived files in a known birth order,
 * creates the current file, then lowers the limit step by step. After each change of limit it
 * waits on the shared logging queue before listing the directory.
 */
#include "ThirdParty/QueuedLogging/QLLogFileManagerDefault.h"

#include <gtest/gtest.h>

#include "ThirdParty/QueuedLogging/QLLog.h"
#include "ThirdParty/QueuedLogging/QLLogFileInfo.h"
#include "ThirdParty/QueuedLogging/tests/LogDirectoryFixture.h"
#include "platform/core/DispatchQueue.h"

namespace logtest {
namespace {

TEST(QLLogFileManagerDefaultTest, RecognisesLogFileNames) {
  const struct {
    // Accepted names have "log-" and six upper-case hex digits, with the extension optional. Each
    // rejected name breaks one point: lower-case digits, five digits instead of six, a capital L,
    // or a G.
    const char* name;
    bool isLogFile;
  } cases[] = {
      {"log-1A2B3C.txt", true},  {"log-ABCDEF", true},      {"log-012345.archived.txt", true},
      {"log-1a2b3c.txt", false}, {"log-12345.txt", false},  {"log-12345", false},
      {"Log-123456.txt", false}, {"log-12G456.txt", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QLLogFileManagerDefault::isLogFile(c.name), c.isLogFile) << c.name;
  // Feeding a generated id back through the recogniser keeps the two from drifting apart.
  const auto shortId = QLLogFileManagerDefault::generateShortUUID();
  EXPECT_TRUE(QLLogFileManagerDefault::isLogFile("log-" + shortId + ".txt")) << shortId;
}

TEST(QLLogFileManagerDefaultTest, DefaultDirectoryIsLogsInTheDocuments) {
  // An unset HOME counts as empty, because building a std::string from a null pointer is
  // undefined.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  EXPECT_EQ(QLLogFileManagerDefault::defaultLogsDirectory(), home + "/Documents/Logs");
}

TEST(QLLogFileManagerDefaultTest, KeepsAtMostTheMaximumOfArchivedFilesBesideTheCurrentOne) {
  ScopedDirectory directory;
  const auto manager = QLLogFileManagerDefault::create(directory.path());
  EXPECT_EQ(manager->maximumNumberOfLogFiles(), 5u);
  std::vector<std::string> archived;
  double born = 0;
  for (int i = 1; i <= 6; ++i) {
    archived.push_back(
        makeFileBornAfter(directory.path() + "/log-00000" + std::to_string(i) + ".txt", born));
    // Passing each birth time on to the next file makes age order equal number order, so
    // archived[0] is the oldest.
    born = *platform::FileTimes::birthTime(archived.back());
    QLLogFileInfo::logFileWithPath(archived.back())->setIsArchived(true);
  }
  makeFileBornAfter(directory.path() + "/probe", born);    // the next file comes a tick later
  std::ofstream(directory.path() + "/notes.txt").close();  // not a log file: never touched

  // The limit of 5 counts archived files only. Of the six, log-000001 is the oldest and goes; five
  // stay beside the new file, listed newest first.
  const auto current = manager->createNewLogFile();
  ASSERT_TRUE(current);
  EXPECT_EQ(permissionsOf(*current), 0600u);
  const std::vector<std::string> kept{*current,    archived[5], archived[4],
                                      archived[3], archived[2], archived[1]};
  EXPECT_EQ(manager->sortedLogFilePaths(), kept);

  manager->setMaximumNumberOfLogFiles(2);
  manager->setMaximumNumberOfLogFiles(2);
  // An empty synchronous block returns once earlier work on the queue is done, so the listing
  // below sees the pruned directory.
  QLLog::loggingQueue()->sync([] {});
  EXPECT_EQ(manager->sortedLogFilePaths(),
            (std::vector<std::string>{*current, archived[5], archived[4]}));
  // Zero removes the last archived files but spares the current one, which is not archived.
  manager->setMaximumNumberOfLogFiles(0);
  QLLog::loggingQueue()->sync([] {});
  EXPECT_EQ(manager->sortedLogFilePaths(), (std::vector<std::string>{*current}));
  EXPECT_TRUE(fs::exists(directory.path() + "/notes.txt"));
}

TEST(QLLogFileInfoTest, ReadsDatesSizeAndTheArchivedMark) {
  ScopedRealDateManualClock clock;
  ScopedDirectory directory;
  const auto path = directory.path() + "/log-ABCDEF.txt";
  std::ofstream(path) << "12345";
  const auto info = QLLogFileInfo::logFileWithPath(path);
  EXPECT_EQ(info->fileName(), "log-ABCDEF.txt");
  EXPECT_EQ(info->fileSize(), 5u);
  ASSERT_TRUE(info->creationDate());
  EXPECT_NEAR(*info->creationDate(), clock->now(), 5);
  // Age follows the manual clock while the file's birth time stays put, so 30 seconds pass without
  // waiting.
  clock->advance(30);
  EXPECT_NEAR(info->age(), 30, 5);
  EXPECT_FALSE(info->isArchived());
  info->setIsArchived(true);
  EXPECT_TRUE(info->isArchived());
  EXPECT_EQ(info->filePath(), path);  // the attribute, not the name
  info->setIsArchived(false);
  EXPECT_FALSE(info->isArchived());
  EXPECT_NE(info->description().find("\"fileName\":\"log-ABCDEF.txt\""), std::string::npos);

  // Renaming moves the file on disk and updates this same object, which then equals one freshly
  // made from the new path.
  info->renameFile("log-123456.txt");
  EXPECT_EQ(info->filePath(), directory.path() + "/log-123456.txt");
  EXPECT_EQ(info->fileName(), "log-123456.txt");
  EXPECT_TRUE(fs::exists(info->filePath()));
  EXPECT_EQ(*QLLogFileInfo::logFileWithPath(info->filePath()), *info);
}

}  // namespace
}  // namespace logtest
