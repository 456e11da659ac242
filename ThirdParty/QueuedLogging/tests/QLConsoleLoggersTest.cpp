/*
 * Checks what the terminal logger and the system log logger really put out. The terminal logger is
 * tested in child processes, with standard error switched to a pseudo-terminal or a pipe before
 * the logger is first asked for, and the output is read back from the other end. The system log
 * logger is tested in this process, with the shared log and journal replaced for the length of a
 * test. In each case the log is flushed before the output is judged, because loggers work on
 * queues of their own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "ThirdParty/QueuedLogging/QLASLLogger.h"
#include "ThirdParty/QueuedLogging/QLLog.h"
#include "ThirdParty/QueuedLogging/QLLogFormatter.h"
#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "ThirdParty/QueuedLogging/QLTTYLogger.h"
#include "platform/core/ProcessInfo.h"
#include "platform/system/SystemJournal.h"
#include "platform/system/SystemLog.h"

namespace {

// Formats some records and leaves others as they are (handing back the record's own text).
class SelectiveFormatter : public QLLogFormatter {
 public:
  // The text of the record picks the case, so one formatter covers all outcomes: null for "drop",
  // new text for "fmt:", an equal copy for "copy", and the record's own object for the rest.
  std::shared_ptr<const std::string> formatLogMessage(const QLLogMessage& message) override {
    const auto& text = *message.logMsg();
    if (text == "drop") return nullptr;
    if (text.starts_with("fmt:")) return std::make_shared<const std::string>("<" + text + ">");
    if (text == "copy") return std::make_shared<const std::string>(text);  // equal, not the same
    return message.logMsg();
  }
};

// The text is an argument and not the format, so a percent sign in it would come out unchanged.
void logText(const char* text) {
  QLLog::log(false, 7, 4, 80, __FILE__, __func__, __LINE__, "%s", text);
}

// Reads until nothing has come for 100 ms, or until end of file or an error. The pseudo-terminal
// case ends by the timeout, as the slave side is still open; the pipe case ends at end of file, as
// its write ends are closed by then.
std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  pollfd entry{fd, POLLIN, 0};
  while (::poll(&entry, 1, 100) == 1) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// Runs the console logger with standard error on a terminal (a raw pseudo-terminal) and answers
// what reached the terminal. The logger reads the terminal test once, when the process first
// asks for it, so this runs in a child process of its own.
std::string consoleOutputOnATerminal() {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
  // Raw mode stops the terminal from turning each "\n" into "\r\n", which the expected pattern
  // would not match.
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  // Kept so that standard error can be put back before the result is checked; a failure message
  // then reaches the test's output and not the pseudo-terminal.
  const int savedError = ::dup(2);
  ::dup2(slave, 2);
  const auto logger = QLTTYLogger::sharedInstance();
  QLLog::addLogger(logger);
  logText("plain");
  logText("ends in a line feed\n");
  // The two records above were logged without a formatter; those below go through this one.
  logger->setLogFormatter(std::make_shared<SelectiveFormatter>());
  logText("fmt:x");
  logText("as is");
  logText("copy");
  logText("drop");
  QLLog::removeLogger(logger);
  // Lets queued work finish while descriptor 2 still points at the terminal.
  QLLog::flushLog();
  ::dup2(savedError, 2);
  return drain(master);
}

// Six records give five lines: "drop" leaves none, the text with its own line feed gets no second
// one, and only "<fmt:x>" and "copy" lack the prefix. The pattern is built in the child, so
// getpid() gives the same process id that the logger printed.
TEST(QLTTYLoggerTest, WritesPrefixedOrFormattedLinesToATerminal) {
  EXPECT_EXIT(
      {
        const std::string out = consoleOutputOnATerminal();
        const std::string prefix = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} )" +
                                   platform::ProcessInfo::processName().value_or("") + R"(\[)" +
                                   std::to_string(::getpid()) + R"(:[0-9a-f]{1,8}\] )";
        const std::regex expected(prefix + "plain\n" + prefix + "ends in a line feed\n<fmt:x>\n" +
                                  prefix + "as is\ncopy\n");
        if (!std::regex_match(out, expected)) {
          std::fprintf(stderr, "unexpected output: [%s]\n", out.c_str());
          std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Exit code 2 means that the pipe could not be made, and 1 that something was written to it; both
// fail the test.
TEST(QLTTYLoggerTest, IsSilentWhenStandardErrorIsNoTerminal) {
  EXPECT_EXIT(
      {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) std::exit(2);
        const int savedError = ::dup(2);
        ::dup2(pipeFds[1], 2);
        const auto logger = QLTTYLogger::sharedInstance();
        QLLog::addLogger(logger);
        logText("never shown");
        QLLog::flushLog();
        ::dup2(savedError, 2);
        ::close(pipeFds[1]);
        std::exit(drain(pipeFds[0]).empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(QLTTYLogger::sharedInstance(), QLTTYLogger::sharedInstance());
}

// Keeps priority and text in the order written, so that a test can compare the whole list at once.
class RecordingSystemLog : public platform::SystemLog {
 public:
  void write(int priority, std::string_view text) override {
    std::lock_guard lock(mutex);
    lines.emplace_back(priority, std::string(text));
  }
  std::vector<platform::SystemLogEntry> entries(std::optional<double>) override { return {}; }
  std::mutex mutex;
  std::vector<std::pair<int, std::string>> lines;
};

// Puts the program's own log and the journal of a test in place while it lives.
class ScopedSystemLogs {
 public:
  // The shared objects are saved before the body replaces them, and the destructor puts them back,
  // so later tests see the usual ones.
  explicit ScopedSystemLogs(const std::string& journalSocket)
      : previousLog_(platform::SystemLog::shared()),
        previousJournal_(platform::SystemJournal::shared()) {
    platform::SystemLog::setShared(ownLog);
    platform::SystemJournal::setShared(
        std::make_shared<platform::SystemJournal>(journalSocket, "kbtest"));
  }
  ~ScopedSystemLogs() {
    platform::SystemLog::setShared(previousLog_);
    platform::SystemJournal::setShared(previousJournal_);
  }
  const std::shared_ptr<RecordingSystemLog> ownLog = std::make_shared<RecordingSystemLog>();

 private:
  const std::shared_ptr<platform::SystemLog> previousLog_;
  const std::shared_ptr<platform::SystemJournal> previousJournal_;
};

// The priority comes from the source's level and not from the record's flag: level 7 gives 5 both
// with flag 1 ("level 7") and with flag 4 ("<fmt:y>"), while flag 1 gives 5, 4 or 2 under the
// levels 7, 3 and 1. The dropped record leaves no line.
TEST(QLASLLoggerTest, PriorityFollowsTheSourcesLevelMask) {
  // No journal answers here: the lines go to the program's own log.
  const ScopedSystemLogs logs("/nonexistent/kb-journal-socket");
  const auto& systemLog = logs.ownLog;
  const auto logger = QLASLLogger::sharedInstance();
  QLLog::addLogger(logger);
  // An error (flag 1) from sources with different levels.
  QLLog::log(false, 7, 1, 80, __FILE__, __func__, __LINE__, "level %d", 7);
  QLLog::log(false, 3, 1, 80, __FILE__, __func__, __LINE__, "level %d", 3);
  QLLog::log(false, 2, 2, 80, __FILE__, __func__, __LINE__, "level %d", 2);
  QLLog::log(false, 1, 1, 80, __FILE__, __func__, __LINE__, "level %d", 1);
  logger->setLogFormatter(std::make_shared<SelectiveFormatter>());
  logText("drop");
  logText("fmt:y");
  QLLog::removeLogger(logger);
  QLLog::flushLog();
  EXPECT_EQ(systemLog->lines,
            (std::vector<std::pair<int, std::string>>{
                {5, "level 7"}, {4, "level 3"}, {3, "level 2"}, {2, "level 1"}, {5, "<fmt:y>"}}));
}

// A datagram socket bound in a temporary directory plays the journal. It must be bound before the
// record is logged, or the line would go to the program's own log as in the test above.
TEST(QLASLLoggerTest, WritesToTheJournalWhereOneAnswers) {
  char pattern[] = "/tmp/kb-journal-XXXXXX";
  const std::string root = ::mkdtemp(pattern);
  const std::string socketPath = root + "/socket";
  const int journal = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(journal, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  {
    const ScopedSystemLogs logs(socketPath);
    const auto logger = QLASLLogger::sharedInstance();
    QLLog::addLogger(logger);
    QLLog::log(false, 3, 1, 80, __FILE__, __func__, __LINE__, "disk %s", "full");
    QLLog::removeLogger(logger);
    QLLog::flushLog();
    // A line goes to one place only: what the journal took is not repeated in the program's own
    // log.
    EXPECT_TRUE(logs.ownLog->lines.empty());
  }
  char datagram[512] = {};
  // The datagram waits in the socket's queue, so it can be read after the scope has ended.
  // MSG_DONTWAIT turns a missing one into -1 and a failed assertion instead of a hang.
  const ssize_t n = ::recv(journal, datagram, sizeof datagram - 1, MSG_DONTWAIT);
  ::close(journal);
  // Cleans up before the assertions, since a failing ASSERT_GT leaves the test at once.
  std::filesystem::remove_all(root);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(datagram, static_cast<std::size_t>(n)),
            "PRIORITY=4\nSYSLOG_IDENTIFIER=kbtest\nMESSAGE=disk full\n");
}

}  // namespace
