/*
 * Checks crash capture through its files: a crash must leave one record that a later process can
 * read, and a clean stop must leave nothing. The crashes happen in child processes, a forked death
 * test and a spawned helper, while the parent only looks into the temporary folder both share. The
 * fixture makes that folder per test and stops any capture before removing it. The remaining tests
 * run capture in this process, or hand-write files to try the checks for finished and unreadable
 * records.
 */
#include "platform/system/CrashCapture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

class CrashCaptureTest : public ::testing::Test {
 protected:
  // The "fast" style forks without running the program again, so the child keeps this fixture and
  // its folder. A re-executed child would construct its own fixture, and its record would land in
  // a folder the parent never looks at.
  CrashCaptureTest() {
    GTEST_FLAG_SET(death_test_style, "fast");
    // mkdtemp replaces the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/kb-crash-XXXXXX";
    root = ::mkdtemp(pattern);
  }
  ~CrashCaptureTest() override {
    // A test that fails halfway can leave capture running, so it stops before its folder goes
    // away.
    CrashCapture::stop();
    fs::remove_all(root);
  }

  std::vector<fs::path> records() const {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(root)) paths.push_back(entry.path());
    return paths;
  }

  fs::path root;
};

TEST_F(CrashCaptureTest, SignalLeavesARecordForTheNextProcess) {
  const std::string label(300, 'v');
  timespec before{};
  ::clock_gettime(CLOCK_REALTIME, &before);
  // Start and raise run in the forked child only, so this process keeps its own signal actions.
  // The expected exit also requires that the signal still kills the process once the record is
  // written.
  EXPECT_EXIT(
      {
        CrashCapture::start(root, {SIGSEGV, SIGBUS}, label);
        ::raise(SIGBUS);
      },
      ::testing::KilledBySignal(SIGBUS), "");

  const auto paths = records();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].extension(), ".capture");
  EXPECT_TRUE(CrashCapture::isFinishedRecord(paths[0]));
  const auto record = CrashCapture::read(paths[0]);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->signal, SIGBUS);
  // The label of 300 characters is cut to the maximum rather than refused or dropped.
  EXPECT_EQ(record->label, std::string(CrashCapture::kMaximumLabelBytes, 'v'));
  EXPECT_GE(record->time, static_cast<double>(before.tv_sec));
  EXPECT_LT(record->time, static_cast<double>(before.tv_sec) + 60);
  EXPECT_TRUE(record->exceptionName.empty());
  ASSERT_FALSE(record->callStack.empty());
  EXPECT_LE(record->callStack.size(), static_cast<std::size_t>(CrashCapture::kMaximumFrames));
  EXPECT_NE(record->callStack.back().find(" [0x"), std::string::npos);
}

// The address sanitizer gives each thread an alternate signal stack of its own; the helper
// runs without them, as a program built without it would.
TEST_F(CrashCaptureTest, AStackOverflowOnADispatchThreadLeavesARecord) {
  std::vector<std::string> variables;
  // An inherited ASAN_OPTIONS is left out here and added again below with the extra setting, so
  // the helper sees one definition. The 13 is the length of "ASAN_OPTIONS=".
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0) variables.emplace_back(*entry);
  const char* asan = std::getenv("ASAN_OPTIONS");
  variables.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":use_sigaltstack=0");
  // These pointers lead into the strings of variables, which must not grow or change from here
  // until the spawn.
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = KB_STACK_OVERFLOW_HELPER;
  std::string directory = root.string();
  char* argv[] = {program.data(), directory.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A helper that exits normally, whatever its code, fails here, because the overflow itself must
  // end it.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  const auto paths = records();
  ASSERT_EQ(paths.size(), 1u);
  const auto record = CrashCapture::read(paths[0]);
  ASSERT_TRUE(record) << "the record is empty";
  EXPECT_EQ(record->signal, SIGSEGV);
  EXPECT_FALSE(record->callStack.empty());
}

TEST_F(CrashCaptureTest, StopPutsBackTheActionsFoundAndRemovesTheUnusedRecord) {
  // SIGTRAP is set to ignored first, so that putting back the action found can be told apart from
  // falling back to the default.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction original {};
  ::sigaction(SIGTRAP, &ignore, &original);

  ASSERT_EQ(CrashCapture::start(root, {SIGTRAP}), std::nullopt);
  const auto path = CrashCapture::recordPath();
  ASSERT_TRUE(path);
  struct stat info {};
  // The record already exists while capture runs, empty and accessible to this user only.
  // Emptiness is what marks it as unused when capture stops.
  ASSERT_EQ(::stat(path->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_FALSE(CrashCapture::isFinishedRecord(*path));
  struct sigaction during {};
  ::sigaction(SIGTRAP, nullptr, &during);
  EXPECT_NE(during.sa_handler, SIG_IGN);

  CrashCapture::stop();
  struct sigaction after {};
  ::sigaction(SIGTRAP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  EXPECT_FALSE(fs::exists(*path));
  EXPECT_FALSE(CrashCapture::isRunning());
  ::sigaction(SIGTRAP, &original, nullptr);
}

TEST_F(CrashCaptureTest, OnlyRecordsOfEndedProcessesAreFinished) {
  // The record's name begins with a process id. The parent is surely running, while INT_MAX is
  // above any id Linux gives out, so it stands for a process that has ended.
  const auto running = root / (std::to_string(::getppid()) + "-1.capture");
  const auto ended = root / (std::to_string(INT_MAX) + "-1.capture");
  std::ofstream(running).put('x');
  std::ofstream(ended) << "not a record";
  std::ofstream(root / "empty.capture");

  EXPECT_FALSE(CrashCapture::isFinishedRecord(running));
  // Finished says only that the writer is gone: this record counts as finished, although reading
  // it below yields nothing.
  EXPECT_TRUE(CrashCapture::isFinishedRecord(ended));
  EXPECT_FALSE(CrashCapture::isFinishedRecord(root / "other.txt"));
  EXPECT_EQ(CrashCapture::read(ended), std::nullopt);
  EXPECT_EQ(CrashCapture::read(root / "empty.capture"), std::nullopt);
}

TEST(CrashCaptureSignalTest, Descriptions) {
  EXPECT_EQ(CrashCapture::signalDescription(SIGSEGV), "Segmentation fault");
  EXPECT_EQ(CrashCapture::signalDescription(SIGABRT), "Aborted");
  EXPECT_EQ(CrashCapture::signalDescription(999), "Unknown signal 999");
}

}  // namespace
}  // namespace platform
