/*
 * Runs the file logger against real directories and judges it by the files, archive marks and
 * callbacks it leaves. Records go in through QLLog, and the manager from the fixture lists the
 * files for reading back. Age is simulated by advancing a manual clock, while waits for the
 * logger's queue and its timer take real time. The cases cover rolling by size, by age and on
 * request, taking up an old file after a restart, a directory that refuses files, and a file
 * system without extended attributes.
 */
#include "ThirdParty/QueuedLogging/QLFileLogger.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "ThirdParty/QueuedLogging/QLLog.h"
#include "ThirdParty/QueuedLogging/QLLogFileInfo.h"
#include "ThirdParty/QueuedLogging/tests/LogDirectoryFixture.h"
#include "ThirdParty/QueuedLogging/tests/QueuedLoggingTestSupport.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace logtest {
namespace {

// The ".archived" part appears only where the mark has to go into the name.
const std::regex kLogFileName("log-[0-9A-F]{6}(\\.archived)?\\.txt");
const std::regex kLine(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d:\d{3}  (.*))");

// With a size of 0 getxattr() returns just the length of the value, so even an empty value counts
// as marked. A missing attribute or file gives -1.
bool hasArchivedAttribute(const std::string& path) {
  return ::getxattr(path.c_str(), "user.queuedlog.archived", nullptr, 0) >= 0;
}

// The message texts of a log file, in order.
std::vector<std::string> messagesIn(const std::string& path) {
  // A line without the expected date comes back with "?" in front, and a last line without a line
  // feed adds "unterminated", so either spoils the comparison with the expected texts.
  std::vector<std::string> messages;
  const std::string contents = contentsOf(path);
  size_t start = 0;
  for (size_t end; (end = contents.find('\n', start)) != std::string::npos; start = end + 1) {
    std::smatch match;
    // The match refers into this string, so it has to be a named variable that lives until
    // match[1] is copied.
    const std::string line = contents.substr(start, end - start);
    messages.push_back(std::regex_match(line, match, kLine) ? match[1].str() : "?" + line);
  }
  if (start != contents.size()) messages.push_back("unterminated");
  return messages;
}

class QLFileLoggerTest : public ::testing::Test {
 protected:
  // Loggers go first, while the manager, the directory and the clock that they use still exist.
  void TearDown() override {
    QLLog::removeAllLoggers();
    QLLog::flushLog();
  }

  std::shared_ptr<QLFileLogger> addLogger() {
    auto logger = QLFileLogger::create(manager);
    QLLog::addLogger(logger);
    return logger;
  }
  static void log(const std::string& text) {
    QLLog::log(false, 7, 4, 80, __FILE__, __func__, __LINE__, "%@", text);
  }
  std::vector<std::string> sortedPaths() const { return manager->sortedLogFilePaths(); }

  ScopedRealDateManualClock clock;
  ScopedDirectory directory;
  // Neither level exists yet, so the logger's side has to make both. It is built from directory,
  // which must therefore be declared before it.
  std::string logsDirectory = directory.path() + "/nested/Logs";
  std::shared_ptr<RecordingManager> manager = std::make_shared<RecordingManager>(logsDirectory);
};

TEST_F(QLFileLoggerTest, WritesLinesAndRollsBySizeIntoPrivateFiles) {
  const auto logger = addLogger();
  logger->setMaximumFileSize(100);  // three 32-byte lines and the fourth rolls
  EXPECT_EQ(logger->maximumFileSize(), 100u);
  // A line is a 23-character date, two spaces, the text and a line feed. The first three take 29 +
  // 29 + 31 = 89 bytes, below 100; "four" brings the file to 119, so it rolls and "five" starts a
  // new one. The line feed that "four" brings along is not doubled.
  for (const char* text : {"one", "two", "three", "four\n", "five"}) log(text);

  const auto paths = sortedPaths();
  ASSERT_EQ(paths.size(), 2u);
  // Sorted lists begin with the newest file.
  const std::string current = paths[0];
  const std::string archived = paths[1];
  EXPECT_EQ(messagesIn(archived), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(messagesIn(current), (std::vector<std::string>{"five"}));
  EXPECT_TRUE(hasArchivedAttribute(archived));
  EXPECT_FALSE(hasArchivedAttribute(current));
  EXPECT_EQ(manager->rolledPaths(), (std::vector<std::string>{archived}));
  for (const auto& path : paths) {
    EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), kLogFileName)) << path;
    EXPECT_EQ(permissionsOf(path), 0600u) << path;
  }
  EXPECT_EQ(permissionsOf(logsDirectory), 0700u);

  // A maximum of 0 rolls after every record; an explicit roll comes after what was queued.
  logger->setMaximumFileSize(0);  // rolls "five" now
  log("alone");
  // Raised again so that "six" stays in its file until the explicit roll.
  logger->setMaximumFileSize(1000);
  log("six");
  logger->rollLogFile();
  QLLog::flushLog();
  // The four archives begin with "one", "five", "alone" and "six". There is no fifth file, because
  // a roll leaves it to the next record to make one; and four are within the manager's limit of 5,
  // so none was deleted.
  EXPECT_EQ(sortedPaths().size(), 4u);
  EXPECT_EQ(manager->rolledPaths().size(), 4u);
  EXPECT_EQ(messagesIn(manager->rolledPaths().back()), (std::vector<std::string>{"six"}));
}

TEST_F(QLFileLoggerTest, RollsByAgeOnATimerOfItsOwnQueue) {
  const auto logger = addLogger();
  logger->setRollingFrequency(3600);
  EXPECT_EQ(logger->rollingFrequency(), 3600);
  log("young");
  const std::string first = sortedPaths().at(0);

  clock->advance(3590);
  // An empty block run with sync() returns once the work queued before it is done, so a timer
  // event already queued would have shown its effect.
  logger->loggerQueue()->sync([] {});
  EXPECT_FALSE(manager->rolls.wait(0.1));
  EXPECT_FALSE(hasArchivedAttribute(first));

  // The file is now 3590 + 20 = 3610 seconds old, past the limit of 3600.
  clock->advance(20);
  ASSERT_TRUE(manager->rolls.wait(kRealTimeout));
  EXPECT_TRUE(hasArchivedAttribute(first));
  log("next");
  const auto paths = sortedPaths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(messagesIn(paths[0]), (std::vector<std::string>{"next"}));
  // The new file's age counts from its own creation, so the roll just done must not bring on
  // another.
  logger->loggerQueue()->sync([] {});
  EXPECT_FALSE(manager->rolls.wait(0.1));
  EXPECT_FALSE(hasArchivedAttribute(paths[0]));

  // Shortening the frequency checks the age at once.
  clock->advance(100);
  // The current file is 100 seconds old: young under 3600, too old under 50.
  logger->setRollingFrequency(50);
  QLLog::flushLog();
  EXPECT_TRUE(hasArchivedAttribute(paths[0]));
}

TEST_F(QLFileLoggerTest, AfterARestartAppendsToAFileThatIsStillSmallAndYoung) {
  for (const char* text : {"before", "after"}) {
    // Only a weak reference is kept, so the test itself does not hold the logger and can see when
    // it is destroyed.
    std::weak_ptr<QLFileLogger> gone = addLogger();
    log(text);
    QLLog::removeLogger(gone.lock());
    QLLog::flushLog();
    // The logging queue lets go of it a moment later; its timer must not outlive the test.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return gone.expired(); }, kRealTimeout));
  }
  auto paths = sortedPaths();
  // The second logger took up the unarchived file of the first instead of making its own.
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(messagesIn(paths[0]), (std::vector<std::string>{"before", "after"}));

  // Too old by the time of the next start: archived, and a new file takes the record.
  clock->advance(QLFileLogger::kDefaultRollingFrequency + 10);
  const auto logger = addLogger();
  log("much later");
  const auto later = sortedPaths();
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[1], paths[0]);
  EXPECT_TRUE(hasArchivedAttribute(paths[0]));
  // A file found too old at the start is reported through didArchiveLogFile(), not as a roll.
  EXPECT_EQ(manager->archived, (std::vector<std::string>{paths[0]}));
  EXPECT_EQ(messagesIn(later[0]), (std::vector<std::string>{"much later"}));
}

TEST_F(QLFileLoggerTest, AnUnopenableFileLosesTheRecordAndTheNextOneTriesAgain) {
  const auto logger = addLogger();
  log("first");
  const std::string path = sortedPaths().at(0);
  // Rolling first forces the next record to need a new file; an open one could still be written in
  // spite of the permissions.
  logger->rollLogFile();
  QLLog::flushLog();
  // The directory refuses new files for a while.
  fs::permissions(logsDirectory, fs::perms::owner_read | fs::perms::owner_exec);
  // Permission bits do not stop root, so access() tells which way of blocking the directory will
  // work.
  if (::access(logsDirectory.c_str(), W_OK) == 0) {
    // Root writes anyway: make the directory vanish under a file instead.
    fs::permissions(logsDirectory, fs::perms::owner_all);
    fs::rename(logsDirectory, logsDirectory + ".gone");
    // A plain file under the directory's name keeps the directory from simply being made again.
    std::ofstream(logsDirectory).close();
    log("lost");
    fs::remove(logsDirectory);
    fs::rename(logsDirectory + ".gone", logsDirectory);
  } else {
    log("lost");
    fs::permissions(logsDirectory, fs::perms::owner_all);
  }
  log("kept");
  const auto paths = sortedPaths();
  ASSERT_EQ(paths.size(), 2u);
  // "lost" is in neither file: the record is dropped, not kept for a later try.
  EXPECT_EQ(messagesIn(paths[1]), (std::vector<std::string>{"first"}));
  EXPECT_EQ(messagesIn(paths[0]), (std::vector<std::string>{"kept"}));
}

TEST(QLFileLoggerRamTest, MarksArchivesInTheNameWhereTheFileSystemKeepsNoAttributes) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();  // mounting needs root, like the namespaces
  ScopedRealDateManualClock clock;
  ScopedDirectory directory(true);
  ASSERT_TRUE(directory.mounted());
  const auto manager = std::make_shared<RecordingManager>(directory.path());
  const auto logger = QLFileLogger::create(manager);
  QLLog::addLogger(logger);
  logger->setRollingFrequency(600);
  QLLog::log(false, 7, 4, 80, __FILE__, __func__, __LINE__, "%@", "on ram");
  const std::string first = manager->sortedLogFilePaths().at(0);

  // The logger dates the file it made on its own clock.
  clock->advance(590);
  logger->loggerQueue()->sync([] {});
  EXPECT_FALSE(manager->rolls.wait(0.1));
  // 590 + 20 = 610 seconds, past the limit of 600.
  clock->advance(20);
  ASSERT_TRUE(manager->rolls.wait(kRealTimeout));
  const std::string archived = manager->rolledPaths().at(0);
  // The mark goes in before the four characters of ".txt": log-0A1B2C.txt becomes
  // log-0A1B2C.archived.txt.
  EXPECT_EQ(archived, first.substr(0, first.size() - 4) + ".archived.txt");
  EXPECT_FALSE(fs::exists(first));
  const auto info = QLLogFileInfo::logFileWithPath(archived);
  EXPECT_TRUE(info->isArchived());
  // No birth time on this file system: a file found here is dated by its last change.
  EXPECT_FALSE(platform::FileTimes::birthTime(archived));
  EXPECT_EQ(info->creationDate(), platform::FileTimes::modificationTime(archived));
  EXPECT_EQ(messagesIn(archived), (std::vector<std::string>{"on ram"}));

  QLLog::log(false, 7, 4, 80, __FILE__, __func__, __LINE__, "%@", "again");
  const auto paths = manager->sortedLogFilePaths();
  ASSERT_EQ(paths.size(), 2u);
  // Picks the file that is not the archive instead of relying on the sort order, as files here
  // have no birth times to sort by. The size check above ensures that there is one to find.
  const auto current =
      std::find_if(paths.begin(), paths.end(), [&](const auto& path) { return path != archived; });
  EXPECT_FALSE(QLLogFileInfo::logFileWithPath(*current)->isArchived());

  // Unmarking takes the mark off the name again.
  info->setIsArchived(false);
  // The info object follows the rename, so its path is the original one again.
  EXPECT_EQ(info->filePath(), first);
  EXPECT_TRUE(fs::exists(first));
  // This test has no fixture to do it: the logger must let go of its files before the directory is
  // unmounted.
  QLLog::removeAllLoggers();
  QLLog::flushLog();
}

}  // namespace
}  // namespace logtest
