/*
 * Tests crash capture end to end: a child process starts the controller and dies of a real signal
 * or an uncaught exception, then the parent reads what the child left. The reports directory is
 * the only channel between the two, so both must use the same path. Further tests write report
 * files by hand to fix the naming scheme, the removal of leftovers and the effect of a report's
 * status on its files.
 */
#include "Shared/Feedback/Classes/VSHCrashReportController.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <stdexcept>

#include "Shared/Feedback/Classes/tests/FeedbackTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/system/PropertyList.h"
#include "platform/system/SystemLog.h"
#include "tests/fixtures/FakeSystemLog.h"

// Outside the anonymous namespace so that its name is exported and shows in call stacks.
[[gnu::noinline]] void feedbackTestCrashWithSignal(int signal) {
  ::raise(signal);
}

// Kept apart from the noexcept function below, so that the exception really has to leave one
// function and reach another before it ends the program.
[[gnu::noinline]] void feedbackTestThrow() {
  throw std::runtime_error("disk on fire");
}

// Nothing catches what leaves a function that throws nothing: it ends the program.
[[gnu::noinline]] void feedbackTestThrowUncaught() noexcept {
  // Without noexcept, googletest's own handler around a death test statement would catch the
  // exception, and the child would not die of SIGABRT.
  feedbackTestThrow();
}

namespace {

using feedbacktest::ScopedLogCapture;
using feedbacktest::TemporaryDirectory;
using feedbacktest::writeFile;
using ReportList = VSHCrashReportController::ReportList;

// Report file names count seconds from 2001, while crash dates and the clock count from 1970;
// adding this converts the first to the second.
constexpr double k2001 = VSHCrashReportController::kSecondsFrom1970To2001;

// The result is dereferenced without a check, so pass only values that writeBinary can encode.
void writePropertyList(const std::filesystem::path& path, const platform::Json& value) {
  const auto bytes = platform::PropertyList::writeBinary(value);
  writeFile(path, std::string(bytes->begin(), bytes->end()));
}

// A substring match, because a call stack line also holds an offset that changes from build to
// build.
bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class VSHCrashReportControllerTest : public ::testing::Test {
 protected:
  VSHCrashReportControllerTest() {
    // The fast style forks without running the program again, so the child inherits this fixture
    // with its controller and directory. The threadsafe style would rerun the test in a new
    // process with a temporary directory of its own, and the parent would find no records.
    GTEST_FLAG_SET(death_test_style, "fast");
    controller_ = makeController();
  }

  // A second controller on the same folder plays the part of the app's next launch.
  std::shared_ptr<VSHCrashReportController> makeController() const {
    auto controller = VSHCrashReportController::create(reportsPath());
    controller->setAppName("Probe");
    controller->setAppVersion("1.2");
    return controller;
  }
  std::filesystem::path reportsPath() const { return directory_.path() / "CrashReports"; }
  // Uses the throwing iterator, so a missing reports folder fails the test instead of passing for
  // an empty one.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(reportsPath()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Starts capture in a child process that then dies of the signal.
  void crashChild(int signal) {
    // start runs in the child, so the parent's own signal handling stays as it was. KilledBySignal
    // demands that the signal itself ends the child: a handler that wrote its record and then
    // called exit would fail here. The empty pattern accepts whatever the child prints.
    EXPECT_EXIT(
        {
          controller_->start();
          feedbackTestCrashWithSignal(signal);
        },
        ::testing::KilledBySignal(signal), "");
  }

  // Declared before the controller, so the folder is removed after controller_ has been released.
  TemporaryDirectory directory_;
  std::shared_ptr<VSHCrashReportController> controller_;
};

TEST_F(VSHCrashReportControllerTest, EachFatalSignalBecomesAReportAtTheNextStart) {
  const double before = platform::Clock::shared()->now();
  for (const int signal : VSHCrashReportController::caughtSignals()) crashChild(signal);
  const double after = platform::Clock::shared()->now();

  // The parent's controller never started capture here; asking for the stored reports is enough to
  // turn the children's raw records into report files.
  const ReportList reports = controller_->storedCrashReports();
  ASSERT_EQ(reports.size(), VSHCrashReportController::caughtSignals().size());
  std::set<int> signals;
  for (const auto& report : reports) {
    SCOPED_TRACE(report->signal());
    signals.insert(report->signal());
    EXPECT_EQ(report->appVersion(), "1.2");
    EXPECT_EQ(report->appName(), "Probe");
    EXPECT_FALSE(report->exception());
    // The file name keeps whole seconds, so the date read back may lie before the crash. If before
    // is 700000000.9 seconds after 2001, the name holds at least 700000000, and the bound allows
    // one second less.
    EXPECT_GE(*report->crashDate(), std::floor(before - k2001) + k2001 - 1);
    EXPECT_LE(*report->crashDate(), after + 1);
    // The parameter list and offset show that the name was demangled and the frame resolved to a
    // function, not left as a bare address.
    EXPECT_TRUE(mentions(report->callStack(), "feedbackTestCrashWithSignal(int)+0x"));
    ASSERT_EQ(report->getAllReportFiles().size(), 1u);
    EXPECT_TRUE(report->getAllReportFiles()[0].ends_with(
        "-1.2-" + std::to_string(report->signal()) + ".crash"));
  }
  EXPECT_EQ(signals, std::set<int>({SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP}));
  // Only the report files are left: the raw records were turned into them.
  EXPECT_EQ(files().size(), signals.size());
}

// The default action is restored after start because an ignored SIGPIPE would let the child live
// on, and the exit check would fail. The child must die, yet leave neither a record nor a report.
TEST_F(VSHCrashReportControllerTest, BrokenPipeIsNoCrash) {
  EXPECT_EXIT(
      {
        controller_->start();
        ::signal(SIGPIPE, SIG_DFL);
        feedbackTestCrashWithSignal(SIGPIPE);
      },
      ::testing::KilledBySignal(SIGPIPE), "");

  EXPECT_TRUE(controller_->storedCrashReports().empty());
  EXPECT_TRUE(files().empty());
}

// The uncaught exception ends in abort, so the child dies of SIGABRT, but the report must carry
// the exception and signal 0. Exactly one report may result: the abort that follows must not add a
// second.
TEST_F(VSHCrashReportControllerTest, UncaughtExceptionKeepsItsNameAndReason) {
  EXPECT_EXIT(
      {
        controller_->start();
        feedbackTestThrowUncaught();
      },
      ::testing::KilledBySignal(SIGABRT), "disk on fire");

  const ReportList reports = controller_->storedCrashReports();
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_TRUE(reports[0]->exception());
  EXPECT_EQ(*reports[0]->exception(),
            (VSHCrashReportData::Exception{"std::runtime_error", "disk on fire"}));
  EXPECT_EQ(reports[0]->signal(), 0);
  // The exception never leaves this noexcept function, so its frame is still on the stack when the
  // program ends.
  EXPECT_TRUE(mentions(reports[0]->callStack(), "feedbackTestThrowUncaught()+0x"));
  const auto& reportFiles = reports[0]->getAllReportFiles();
  // An exception report has two files, and the one with the name and reason is listed before the
  // call stack.
  ASSERT_EQ(reportFiles.size(), 2u);
  EXPECT_TRUE(reportFiles[0].ends_with("-1.2-exc.crash.exc"));
  EXPECT_TRUE(reportFiles[1].ends_with("-1.2-exc.crash"));
}

// The version lies between the first and the last hyphen of the file name. Cutting
// 500-1.2-beta.3-11.crash at each hyphen would give version 1.2 and a signal of beta.3. The
// version is set before the child is forked, so the child inherits it.
TEST_F(VSHCrashReportControllerTest, VersionWithHyphenStillLoads) {
  controller_->setAppVersion("1.2-beta.3");
  crashChild(SIGSEGV);

  const ReportList reports = controller_->storedCrashReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->appVersion(), "1.2-beta.3");
  EXPECT_EQ(reports[0]->signal(), SIGSEGV);
  // A name that failed to parse would have been deleted as a leftover; the file is still there.
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(VSHCrashReportControllerTest, StartAfterACrashTellsTheDelegateAndSendsWhenAsked) {
  struct Delegate : VSHCrashReportControllerDelegate {
    int crashes = 0;
    void appCrashed() override { ++crashes; }
  };
  struct Handler : VSHCrashReportHandlerProtocol {
    ReportList received;
    void handleCrashReportData(const ReportList& reports) override { received = reports; }
  };
  crashChild(SIGILL);
  const auto delegate = std::make_shared<Delegate>();
  const auto handler = std::make_shared<Handler>();
  // Delegate, handler and the send setting must be in place before start, since start itself finds
  // the old crash and reports it before it returns.
  controller_->setDelegate(delegate);
  controller_->registerHandler(handler);
  controller_->setSendOnCrash(true);

  ASSERT_TRUE(controller_->start());
  EXPECT_TRUE(controller_->isRunning());
  EXPECT_EQ(delegate->crashes, 1);
  ASSERT_EQ(handler->received.size(), 1u);
  EXPECT_EQ(handler->received[0]->signal(), SIGILL);
  // This start ran in the test process itself, so capture has to be stopped before other tests
  // run.
  controller_->stop();
  EXPECT_FALSE(controller_->isRunning());
}

// The parent gathers the logs when it loads the record, so the fake log is needed here and not in
// the child. With an interval of 60 seconds, the line from 120 seconds before is too old, and the
// one an hour ahead lies after the crash. Of the rest, a line counts if the app sent it or its
// text mentions the app: "recently" and "talks about Probe" stay, "unrelated" goes.
TEST_F(VSHCrashReportControllerTest, LogsAroundTheCrashAreAttachedAtTheNextStart) {
  const double now = platform::Clock::shared()->now();
  const auto log = std::make_shared<kbtest::FakeSystemLog>();
  log->append({now - 120, 5, "Probe", "long ago"});
  log->append({now - 30, 5, "Probe", "recently"});
  log->append({now - 20, 5, "helper", "talks about Probe"});
  log->append({now - 10, 5, "helper", "unrelated"});
  log->append({now + 3600, 5, "Probe", "after the crash"});
  const auto previous = platform::SystemLog::shared();
  platform::SystemLog::setShared(log);
  controller_->setAttachLogs(true);

  controller_->setLogsInterval(60);
  crashChild(SIGFPE);
  ReportList reports = controller_->storedCrashReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->logs(),
            (std::vector<std::string>{
                platform::format("[%.0f] [Probe] \t recently", now - 30),
                platform::format("[%.0f] [helper] \t talks about Probe", now - 20)}));
  // Deletes the first report's files, so that the second crash below is the only one loaded.
  reports[0]->setReportStatus(VSHCrashReportData::kStatusHandled);

  // An interval of 0 sets no lower time limit: "long ago" now joins the two earlier lines, which
  // makes three, while the line after the crash stays out.
  controller_->setLogsInterval(0);
  crashChild(SIGFPE);
  reports = controller_->loadStoredCrashReports().value();
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_TRUE(reports[0]->logs());
  EXPECT_EQ(reports[0]->logs()->size(), 3u);
  EXPECT_EQ(reports[0]->logs()->front(), platform::format("[%.0f] [Probe] \t long ago", now - 120));
  platform::SystemLog::setShared(previous);
}

TEST_F(VSHCrashReportControllerTest, ReportFileNames) {
  // The date is given in seconds from 1970 and stored from 2001 without its fraction: 500.4
  // becomes 500.
  EXPECT_EQ(VSHCrashReportController::reportFileName(500.4 + k2001, "1.2", "11"),
            "500-1.2-11.crash");
  EXPECT_EQ(VSHCrashReportController::reportFileName(500.4 + k2001, "1.2", "exc"),
            "500-1.2-exc.crash");
  EXPECT_EQ(VSHCrashReportController::parseEpochDate("500"), 500 + k2001);
  // A date that can't be parsed falls back to the present time; the manual clock stands still, so
  // both readings agree.
  platform::ScopedManualClock clock;
  EXPECT_EQ(VSHCrashReportController::parseEpochDate("none"), clock->now());
}

// Eight files go in and four stay. 500 is a signal report with logs and 501 an exception report.
// 502 is dropped with both its files because its exception can't be read, 9-1.crash is empty and
// has too few name parts, and stray.txt is no report at all.
TEST_F(VSHCrashReportControllerTest, LoadsReportFilesAndDeletesLeftovers) {
  writePropertyList(reportsPath() / "500-1.2-11.crash", platform::Json::array({"a", "b"}));
  writePropertyList(reportsPath() / "500-1.2-11.crash.logs", platform::Json::array({"line"}));
  writePropertyList(reportsPath() / "501-1.2-exc.crash", platform::Json::array());
  writeFile(reportsPath() / "501-1.2-exc.crash.exc", R"({"name": "Oops", "reason": "why"})");
  writePropertyList(reportsPath() / "502-1.2-exc.crash", platform::Json::array());
  writeFile(reportsPath() / "502-1.2-exc.crash.exc", "not an archive");
  writeFile(reportsPath() / "9-1.crash", "");
  writeFile(reportsPath() / "stray.txt", "");
  const ScopedLogCapture log;

  const ReportList reports = controller_->storedCrashReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]->signal(), 11);
  EXPECT_EQ(reports[0]->callStack(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reports[0]->logs(), std::vector<std::string>{"line"});
  EXPECT_EQ(reports[0]->crashDate(), 500 + k2001);
  EXPECT_EQ(reports[0]->appVersion(), "1.2");
  EXPECT_EQ(reports[0]->appName(), "Probe");
  EXPECT_EQ(reports[1]->exception(), (VSHCrashReportData::Exception{"Oops", "why"}));
  EXPECT_EQ(files(), (std::vector<std::string>{"500-1.2-11.crash", "500-1.2-11.crash.logs",
                                               "501-1.2-exc.crash", "501-1.2-exc.crash.exc"}));
  EXPECT_TRUE(log.contains("Found Leftover file: stray.txt"));
}

// Setting a status acts on the files at once: handled deletes them, handled without success keeps
// them for another try. The later change of the second report to handled is ignored, so its file
// must survive.
TEST_F(VSHCrashReportControllerTest, HandledReportsLoseTheirFilesOthersComeBack) {
  writePropertyList(reportsPath() / "500-1.2-11.crash", platform::Json::array({"a"}));
  writePropertyList(reportsPath() / "501-1.2-6.crash", platform::Json::array({"b"}));
  ReportList reports = controller_->storedCrashReports();
  ASSERT_EQ(reports.size(), 2u);

  reports[0]->setReportStatus(VSHCrashReportData::kStatusHandled);
  reports[1]->setReportStatus(VSHCrashReportData::kStatusHandledWithoutSuccess);
  // Only the first status counts.
  reports[1]->setReportStatus(VSHCrashReportData::kStatusHandled);
  EXPECT_EQ(files(), std::vector<std::string>{"501-1.2-6.crash"});
  EXPECT_EQ(controller_->storedCrashReports().size(), 1u);

  // A new controller reads the folder afresh, which shows that the unsent report comes back from
  // disk and not from the first controller's memory.
  reports = makeController()->storedCrashReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->signal(), 6);
}

// Both failures give a null controller, so the logged text is what tells them apart.
TEST_F(VSHCrashReportControllerTest, FolderThatIsAFileYieldsNoController) {
  const ScopedLogCapture log;
  writeFile(directory_.path() / "taken", "");
  EXPECT_EQ(VSHCrashReportController::create(directory_.path() / "taken"), nullptr);
  EXPECT_TRUE(log.contains("A file with the same name already exists."));
  EXPECT_EQ(VSHCrashReportController::create(std::nullopt), nullptr);
  EXPECT_TRUE(log.contains("Unable to locate temp directory to store reports."));
}

}  // namespace
