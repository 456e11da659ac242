#include "toolbox/VXTLogger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "toolbox/VXTArrayCompositeLogWriter.h"
#include "toolbox/VXTFileHandleLogWriter.h"
#include "toolbox/VXTLogBasicFormatter.h"
#include "toolbox/VXTLogMininumLevelFilter.h"
#include "toolbox/VXTLogNoFilter.h"
#include "toolbox/VXTLogStandardFormatter.h"

namespace {

namespace fs = std::filesystem;

// Keeps each message with its level in order of arrival. The lock covers appending only; the tests
// read lines directly once logging is over.
class RecordingWriter : public VXTLogWriter {
 public:
  void logMessage(const std::string& message, VXTLoggerLevel level) override {
    std::lock_guard lock(mutex);
    lines.emplace_back(message, level);
  }
  std::mutex mutex;
  std::vector<std::pair<std::string, VXTLoggerLevel>> lines;
};

class ThrowingFormatter : public VXTLogFormatter {
 public:
  std::optional<std::string> stringForFunc(const std::optional<std::string>&,
                                           std::optional<std::string_view>,
                                           std::optional<VXTLogArguments>,
                                           VXTLoggerLevel) const override {
    throw std::runtime_error("formatter failed");
  }
};

class ThrowingWriter : public VXTLogWriter {
 public:
  void logMessage(const std::string&, VXTLoggerLevel) override {
    throw std::runtime_error("writer failed");
  }
};

using Lines = std::vector<std::pair<std::string, VXTLoggerLevel>>;

// A file that can't be opened reads as an empty string, so it shows up as a failed comparison in
// the caller.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ScopedVerbose {
 public:
  // The last argument makes setenv overwrite a value that is already there. The destructor removes
  // the variable so that the setting doesn't reach later tests.
  explicit ScopedVerbose(const char* value) { setenv("VXTVerboseLogging", value, 1); }
  ~ScopedVerbose() { unsetenv("VXTVerboseLogging"); }
};

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char dir[] = "/tmp/vxtlogger-XXXXXX";
    path_ = mkdtemp(dir);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(VXTLoggerTest, EveryOperationLogsAtItsLevelThroughFormatterFilterAndWriter) {
  const auto writer = std::make_shared<RecordingWriter>();
  // Null for formatter and filter selects the defaults. The default formatter leaves out the
  // function name, which is why "fd" is expected without "f".
  const auto logger = VXTLogger::loggerWithWriter(writer, nullptr, nullptr);
  logger->logDebug("d %d", 1);
  logger->logInfo("i %@", "two");
  logger->logError("e");
  logger->logAssert("a %.1f", 4.0);
  logger->logFuncDebug("f", "fd");
  logger->logFuncInfo(nullptr, "fi");
  logger->logFuncError("f", "fe %d%%", 7);
  logger->logFuncAssert("f", "fa");
  EXPECT_EQ(writer->lines, (Lines{{"d 1", 1},
                                  {"i two", 2},
                                  {"e", 3},
                                  {"a 4.0", 4},
                                  {"fd", 1},
                                  {"fi", 2},
                                  {"fe 7%", 3},
                                  {"fa", 4}}));
}

TEST(VXTLoggerTest, AsAWriterRelogsLevelsOneToFourVerbatim) {
  const auto writer = std::make_shared<RecordingWriter>();
  const auto logger = VXTLogger::loggerWithWriter(writer, nullptr, nullptr);
  // The message is already finished text here: its percent signs must survive and not be read as
  // format specifiers. Levels 0, 5 and -1 lie outside the four known levels and write nothing.
  for (VXTLoggerLevel level : {0, 1, 2, 3, 4, 5, -1}) logger->logMessage("100% %d %@", level);
  EXPECT_EQ(writer->lines,
            (Lines{{"100% %d %@", 1}, {"100% %d %@", 2}, {"100% %d %@", 3}, {"100% %d %@", 4}}));
}

TEST(VXTLoggerTest, LoggersChain) {
  const auto writer = std::make_shared<RecordingWriter>();
  const auto inner = VXTLogger::loggerWithWriter(
      writer, nullptr, std::shared_ptr<VXTLogFilter>(VXTLogMininumLevelFilter::create(3)));
  // The outer logger formats the line and hands it to the inner one as a plain message with its
  // level. The inner filter then drops level 2 and passes level 3, and the inner basic formatter
  // adds no second prefix.
  const auto outer = VXTLogger::loggerWithWriter(inner, VXTLogStandardFormatter::create(), nullptr);
  outer->logFuncInfo("fetch", "dropped by the inner filter");
  outer->logFuncError("fetch", "code %d", 404);
  ASSERT_EQ(writer->lines.size(), 1u);
  EXPECT_TRUE(writer->lines[0].first.ends_with("[lvl=3] fetch() code 404"));
  EXPECT_EQ(writer->lines[0].second, 3);
}

TEST(VXTLoggerTest, MissingPiecesAreReplacedByDefaults) {
  VXTLogger logger;
  EXPECT_EQ(logger.writer(), VXTFileHandleLogWriter::standardOutputWriter());
  EXPECT_TRUE(std::dynamic_pointer_cast<VXTLogBasicFormatter>(logger.formatter()));
  EXPECT_TRUE(std::dynamic_pointer_cast<VXTLogNoFilter>(logger.filter()));
  logger.setFormatter(VXTLogStandardFormatter::create());
  EXPECT_TRUE(std::dynamic_pointer_cast<VXTLogStandardFormatter>(logger.formatter()));
  logger.setFormatter(nullptr);
  // The basic check below would also pass for a type derived from the basic formatter, so the
  // standard one is ruled out first.
  EXPECT_FALSE(std::dynamic_pointer_cast<VXTLogStandardFormatter>(logger.formatter()));
  EXPECT_TRUE(std::dynamic_pointer_cast<VXTLogBasicFormatter>(logger.formatter()));
}

TEST(VXTLoggerTest, FailuresInsideLoggingAreSwallowed) {
  const auto writer = std::make_shared<RecordingWriter>();
  const auto logger = VXTLogger::loggerWithWriter(writer, nullptr, nullptr);
  // The basic formatter returns no string without a format, and the logger must then skip the
  // writer instead of writing an empty line.
  logger->logInternalFunc("f", std::nullopt, VXTLogArguments(), 3);
  EXPECT_TRUE(writer->lines.empty()) << "no format, no line";

  logger->setFormatter(std::make_shared<ThrowingFormatter>());
  // Logging must not break its caller, so an exception from the formatter, or from the writer
  // below, ends inside the logger and only that message is lost.
  EXPECT_NO_THROW(logger->logError("lost"));
  logger->setFormatter(nullptr);
  logger->setWriter(std::make_shared<ThrowingWriter>());
  EXPECT_NO_THROW(logger->logError("lost"));
  logger->setWriter(writer);
  logger->logError("kept");
  // The logger still works after both failures, and neither "lost" message turns up later.
  EXPECT_EQ(writer->lines, (Lines{{"kept", 3}}));
}

TEST(VXTLoggerTest, SharedLoggerIsMadeOnceAndReplaceable) {
  // Clearing the shared logger makes the threads below compete to create it. Whichever comes
  // first, all eight must receive the same object.
  VXTLogger::setSharedLogger(nullptr);
  std::vector<std::shared_ptr<VXTLogger>> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes its own slot, and the slots are read only after the joins, so the vector
  // needs no lock.
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = VXTLogger::sharedLogger(); });
  for (auto& thread : threads) thread.join();
  for (const auto& logger : seen) EXPECT_EQ(logger, seen.front());
  EXPECT_TRUE(std::dynamic_pointer_cast<VXTLogStandardFormatter>(seen.front()->formatter()));

  const auto replacement = VXTLogger::logger();
  VXTLogger::setSharedLogger(replacement);
  EXPECT_EQ(VXTLogger::sharedLogger(), replacement);
  // Clears the replacement so that later tests don't inherit it.
  VXTLogger::setSharedLogger(nullptr);
}

TEST(VXTLoggerTest, FileLoggerAppendsWholeLinesAndNeverDebug) {
  // Even with verbose logging switched on, the file logger must leave out the debug message.
  const ScopedVerbose verbose("yes");
  const TempDir dir;
  const fs::path path = dir.path() / "app.log";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the logger opens it. It must still be there afterwards, which shows that the logger appends.
  std::ofstream(path) << "earlier\n";
  auto logger = VXTLogger::standardLoggerWithPath(path.string());
  ASSERT_TRUE(logger);
  logger->logFuncDebug("f", "debug");
  logger->logFuncInfo("f", "info");
  logger->logFuncError("f", "error\n");
  logger.reset();

  std::istringstream lines(readFile(path));
  std::string line;
  std::vector<std::string> read;
  while (std::getline(lines, line)) read.push_back(line);
  // The four lines are the earlier one, the info one, the error one and an empty one. The last
  // arises because "error\n" keeps its newline and the writer adds another.
  ASSERT_EQ(read.size(), 4u) << readFile(path);
  EXPECT_EQ(read[0], "earlier");
  EXPECT_TRUE(read[1].ends_with("[lvl=2] f() info"));
  EXPECT_TRUE(read[2].ends_with("[lvl=3] f() error"));
  EXPECT_EQ(read[3], "") << "a message's own newline is kept; the writer adds exactly one";
  EXPECT_TRUE(readFile(path).ends_with("error\n\n"));
}

TEST(VXTLoggerTest, FileWriterCreatesWithModeOrGivesNothing) {
  const TempDir dir;
  const fs::path path = dir.path() / "new.log";
  // The umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_TRUE(VXTLogger::standardLoggerWithPath(path.string()));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The requested mode is 0644 less the bits of the umask: a mask of 022 leaves 0644, and 077
  // leaves 0600.
  EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);

  EXPECT_FALSE(VXTLogger::standardLoggerWithPath(std::nullopt));
  EXPECT_FALSE(VXTLogger::standardLoggerWithPath(""));
  // A missing parent directory is not created; the result is null, as for a missing or empty path.
  EXPECT_FALSE(VXTLogger::standardLoggerWithPath((dir.path() / "missing" / "x.log").string()));
}

TEST(VXTLoggerTest, ConcurrentLinesStayWholeWhilePiecesChange) {
  const TempDir dir;
  const fs::path path = dir.path() / "threads.log";
  const auto logger = VXTLogger::loggerWithWriter(
      VXTFileHandleLogWriter::fileHandleForLoggingAtPath(path.string(), 0644), nullptr, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&logger, t] {
      // The fixed start and end of each line reveal mixing: two lines run together or cut apart
      // would fail the check below or change the count of 4 × 200 = 800.
      for (int i = 0; i < 200; ++i) logger->logError("thread %d line %03d end", t, i);
    });
  // Swaps the formatter while the threads log, so a call must keep the one it is using alive. Each
  // replacement produces the same text, so the swaps can't show in the output.
  for (int i = 0; i < 100; ++i) logger->setFormatter(std::make_shared<VXTLogBasicFormatter>());
  for (auto& thread : threads) thread.join();

  std::istringstream lines(readFile(path));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_TRUE(line.starts_with("thread ") && line.ends_with(" end")) << line;
  }
  EXPECT_EQ(count, 800);
}

TEST(VXTLoggerTest, CompositeSkipsEmptyEntriesAndKeepsOrder) {
  const auto first = std::make_shared<RecordingWriter>();
  const auto last = std::make_shared<RecordingWriter>();
  // The null entry must be passed over without keeping the writer after it from its line.
  VXTArrayCompositeLogWriter composite({first, nullptr, last});
  composite.logMessage("line", 3);
  EXPECT_EQ(first->lines, (Lines{{"line", 3}}));
  EXPECT_EQ(last->lines, (Lines{{"line", 3}}));
}

TEST(VXTLoggerTest, StdoutAndStderrLoggerSplitsByLevel) {
  const ScopedVerbose verbose("1");
  const auto logger = VXTLogger::standardLoggerWithStdoutAndStderr();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  logger->logFuncDebug("f", "never");
  logger->logFuncInfo("f", "to stdout");
  logger->logFuncError("f", "to stderr");
  logger->logFuncAssert("f", "also stderr");
  // Both captures end before the first check, so that failure messages go to the real streams.
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(out.ends_with("[lvl=2] f() to stdout\n")) << out;
  // A single newline shows that neither the debug message nor an error reached stdout.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  EXPECT_NE(err.find("[lvl=3] f() to stderr\n"), std::string::npos) << err;
  EXPECT_TRUE(err.ends_with("[lvl=4] f() also stderr\n")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
}

TEST(VXTLoggerTest, StandardLoggersWriteToTheirStreams) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // An error goes to stdout here, since this logger doesn't split by level.
  VXTLogger::standardLogger()->logFuncError("f", "out");
  VXTLogger::standardLoggerWithStderr()->logFuncError("f", "err");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(out.ends_with("f() out\n")) << out;
  EXPECT_TRUE(err.ends_with("f() err\n")) << err;
}

}  // namespace
