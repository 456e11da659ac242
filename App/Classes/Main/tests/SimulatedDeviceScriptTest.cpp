// scripts/simulated-device removes what it made for the device (the network namespace, its state
// and the daemons in it) however the device ends: the device program ending by itself, or the
// script being terminated; the folder that the states of all runs share goes with the last run
// that used it. Real time is measured here on purpose: the script and its daemons run on their
// own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/UniqueFd.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/HeldProcess.h"
#include "tests/fixtures/ProcessFile.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

namespace fs = std::filesystem;
using kbtest::ChildProcess;
using kbtest::HeldProcess;

// The command line of a process of /proc, its arguments joined by spaces; empty once it has gone.
std::string commandLine(pid_t pid) {
  auto text = kbtest::ProcessFile("/proc/" + std::to_string(pid) + "/cmdline").read();
  for (auto& c : text)
    if (c == '\0') c = ' ';
  return text;
}

// Whether the command line of the process names a path in the directory.
bool namesPathIn(pid_t pid, const fs::path& directory) {
  // With the separator: the state of the test of process 12 is not in that of process 123.
  return commandLine(pid).find(directory.string() + "/") != std::string::npos;
}

// The processes of /proc whose command lines name a path in the directory.
std::vector<pid_t> processesNamingPathsIn(const fs::path& directory) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const auto id = entry.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(id));
    if (namesPathIn(pid, directory)) found.push_back(pid);
  }
  return found;
}

// The inode of the named network namespace; 0 without one.
ino_t namespaceInode(const std::string& name) {
  struct stat info {};
  return ::stat(("/run/netns/" + name).c_str(), &info) == 0 ? info.st_ino : 0;
}

bool deviceIsReady(const ChildProcess& script) {
  return script.output().find("kb_simdevice ready: ") != std::string::npos;
}

const fs::path kSharedStateFolder = "/run/kb-simdev";

// The lock that runs of the script hold while they add or remove their states: held, no run is
// between the two, and none can start or end.
class ScriptRunsLock {
 public:
  ScriptRunsLock() : run_(::open("/run", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (run_.get() >= 0) ::flock(run_.get(), LOCK_EX);
  }
  ScriptRunsLock(const ScriptRunsLock&) = delete;
  ScriptRunsLock& operator=(const ScriptRunsLock&) = delete;
  ~ScriptRunsLock() {
    if (run_.get() >= 0) ::flock(run_.get(), LOCK_UN);
  }

 private:
  platform::UniqueFd run_;
};

// The shared folder when no run's state is left to keep it: what the runs of a test left there,
// with the runs of other tests (which may run meanwhile) seen under their lock.
std::string sharedStateFolderLeft() {
  const ScriptRunsLock lock;
  std::error_code error;
  if (!fs::exists(kSharedStateFolder, error)) return "";
  for (const auto& entry : fs::directory_iterator(kSharedStateFolder, error))
    if (entry.path().filename().string().front() != '.') return "";
  return "the folder " + kSharedStateFolder.string() + " with no run's state in it\n";
}

// Whether the script has a process that waits for the runs' lock.
bool waitsForTheRunsLock(const ChildProcess& script) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    for (const auto& process : HeldProcess::descendantsOf(script.pid()))
      if (process.name() == "flock") return true;
    ::poll(nullptr, 0, 10);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

class SimulatedDeviceScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { KB_REQUIRE_ROOT_FOR_NAMESPACES(); }
  // What a failed case leaves behind goes, so that it spoils no other test.
  void TearDown() override {
    if (::geteuid() != 0) return;
    for (const auto& name : {namespace_, secondNamespace_}) removeWhatTheScriptLeft(name);
    for (const auto& name : otherNamespaces_)
      ChildProcess({"ip", "netns", "delete", name}).waitForExit(10);
  }

  // Ends the script's processes that are left and removes its namespace and its state. Only
  // processes shown to be the script's are signalled: another namespace may have been given the
  // inode number of the script's once that has gone.
  void removeWhatTheScriptLeft(const std::string& name) {
    const fs::path state = stateOf(name);
    for (const auto& process : scriptProcesses_[name]) process.signal(SIGKILL);
    for (const pid_t pid : processesNamingPathsIn(state)) {
      const auto process =
          HeldProcess::takeIf(pid, [&state](pid_t id) { return namesPathIn(id, state); });
      if (process) process->signal(SIGKILL);
    }
    ChildProcess({"ip", "netns", "delete", name}).waitForExit(10);
    std::error_code error;
    fs::remove_all(state, error);
    // The shared folder, when the script left it empty and no other run has come since.
    const ScriptRunsLock lock;
    fs::remove(kSharedStateFolder, error);
  }
  void removeWhatTheScriptLeft() { removeWhatTheScriptLeft(namespace_); }

  static fs::path stateOf(const std::string& name) { return kSharedStateFolder / name; }

  // Starts the script on the namespace without waiting for it.
  static std::unique_ptr<ChildProcess> runScript(const std::string& name) {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{"env", "KB_SIMDEV_NAMESPACE=" + name, "KB_BUILD_DIR=" KB_BUILD_DIR,
                                 KB_SOURCE_DIR "/scripts/simulated-device", "device", "--dns-sd"});
  }

  // Waits for the device of a script started; the script's processes are then known (also
  // those of a start that failed, for the clean-up).
  void waitForDevice(ChildProcess& script, const std::string& name) {
    script.waitForOutput("kb_simdevice ready: ", 30);
    for (auto& process : HeldProcess::descendantsOf(script.pid()))
      scriptProcesses_[name].push_back(std::move(process));
  }

  // Starts the script and waits for the device.
  std::unique_ptr<ChildProcess> startDevice(const std::string& name) {
    auto script = runScript(name);
    waitForDevice(*script, name);
    return script;
  }
  std::unique_ptr<ChildProcess> startDevice() { return startDevice(namespace_); }

  const std::vector<HeldProcess>& processesOf(const std::string& name) const {
    static const std::vector<HeldProcess> none;
    const auto found = scriptProcesses_.find(name);
    return found == scriptProcesses_.end() ? none : found->second;
  }

  // The script's processes that still run: those it ran when the wait for its device ended, and
  // those run on its state (the message bus).
  std::vector<pid_t> daemons(const std::string& name) const {
    auto found = processesNamingPathsIn(stateOf(name));
    for (const auto& process : processesOf(name))
      if (process.running() && std::find(found.begin(), found.end(), process.pid()) == found.end())
        found.push_back(process.pid());
    return found;
  }

  // The names of the script's processes that run, in order, one after a space each.
  std::string runningNames() const {
    std::vector<std::string> names;
    for (const auto& process : processesOf(namespace_))
      if (process.running()) names.push_back(process.name());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names) text += " " + name;
    return text;
  }

  // Signals the device program the script started; false when it has none.
  bool signalDeviceProgram(int signal) const {
    for (const auto& process : processesOf(namespace_))
      if (process.name() == "kb_simdevice" && process.running()) return process.signal(signal);
    return false;
  }

  // What the script has left behind, one thing a line; empty when nothing.
  std::string leftBehind(const std::string& name) const {
    const fs::path state = stateOf(name);
    std::string left;
    if (fs::exists("/run/netns/" + name)) left += "the namespace " + name + "\n";
    if (fs::exists(state)) left += "the state " + state.string() + "\n";
    for (const pid_t pid : daemons(name)) left += "the process " + commandLine(pid) + "\n";
    return left;
  }
  std::string leftBehind() const { return leftBehind(namespace_); }

  // Another namespace, made now, given the inode number when the kernel hands it out again
  // within some seconds. The kernel gives the lowest free number and frees a deleted
  // namespace's on its own time: namespaces given lower numbers are kept to fill the gaps.
  std::string namespaceWithInode(ino_t inode) {
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0;; ++index) {
      otherNamespaces_.push_back(platform::format("%@-other-%d", namespace_, index));
      const auto& name = otherNamespaces_.back();
      ChildProcess({"ip", "netns", "add", name}).waitForExit(10);
      const ino_t made = namespaceInode(name);
      if (made == inode || std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
        return name;
      if (made > inode) {
        ChildProcess({"ip", "netns", "delete", name}).waitForExit(10);
        otherNamespaces_.pop_back();
      }
    }
  }

  const std::string namespace_ = platform::format("kb-script-%d", ::getpid());
  const fs::path state_ = stateOf(namespace_);
  // The namespace of a second run beside the first.
  const std::string secondNamespace_ = namespace_ + "-2";
  // The processes of each namespace's run, once its device is ready.
  std::map<std::string, std::vector<HeldProcess>> scriptProcesses_;
  std::vector<std::string> otherNamespaces_;
};

TEST_F(SimulatedDeviceScriptTest, RemovesEverythingWhenTheDeviceEndsOrTheScriptIsTerminated) {
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    auto script = startDevice();
    ASSERT_TRUE(deviceIsReady(*script)) << script->output();
    // All that the script runs is known, so that what it leaves behind is seen.
    ASSERT_EQ(runningNames(), " avahi-daemon dbus-daemon kb_simdevice");
    ASSERT_TRUE(signalDeviceProgram(signal));
    EXPECT_TRUE(script->waitForExit(20)) << "the script did not end after the device program\n"
                                         << script->output();
    EXPECT_EQ(leftBehind(), "");

    // The next start finds the namespace free; terminated, the script removes it again.
    script = startDevice();
    ASSERT_TRUE(deviceIsReady(*script)) << script->output();
    script->terminate(20);
    EXPECT_EQ(leftBehind(), "") << script->output();
  }
}

// Once the script has gone, a process in a namespace made after its own (given the inode number
// its namespace had, when the kernel hands that out again), or one that names another test's
// state, is not the script's: the fixture neither reports nor ends it.
TEST_F(SimulatedDeviceScriptTest, LeavesAloneProcessesThatAreNotTheScripts) {
  auto script = startDevice();
  ASSERT_TRUE(deviceIsReady(*script)) << script->output();
  const ino_t inode = namespaceInode(namespace_);
  script->terminate(20);
  ASSERT_EQ(leftBehind(), "") << script->output();

  ChildProcess inAnotherNamespace(
      {"ip", "netns", "exec", namespaceWithInode(inode), "sh", "-c", "echo started; read line"});
  ChildProcess ofAnotherTest(
      {"sh", "-c", "echo started; read line", state_.string() + "0/bus.conf"});
  ASSERT_TRUE(inAnotherNamespace.waitForOutput("started\n")) << inAnotherNamespace.output();
  ASSERT_TRUE(ofAnotherTest.waitForOutput("started\n")) << ofAnotherTest.output();

  EXPECT_EQ(leftBehind(), "");
  removeWhatTheScriptLeft();
  EXPECT_FALSE(inAnotherNamespace.waitForExit(1)) << "the process of another namespace was ended";
  EXPECT_FALSE(ofAnotherTest.waitForExit(1)) << "the process of another test was ended";
}

// Two runs at once share the folder of their states: whichever ends last, the maker or not,
// removes it.
TEST_F(SimulatedDeviceScriptTest, TwoRunsAtOnceLeaveNoFolderWhicheverEndsFirst) {
  for (const bool firstEndsFirst : {true, false}) {
    SCOPED_TRACE(firstEndsFirst ? "the first run ends first" : "the second run ends first");
    auto first = startDevice(namespace_);
    ASSERT_TRUE(deviceIsReady(*first)) << first->output();
    auto second = startDevice(secondNamespace_);
    ASSERT_TRUE(deviceIsReady(*second)) << second->output();

    (firstEndsFirst ? first : second)->terminate(20);
    EXPECT_EQ(leftBehind(firstEndsFirst ? namespace_ : secondNamespace_), "");
    (firstEndsFirst ? second : first)->terminate(20);
    EXPECT_EQ(leftBehind(namespace_) + leftBehind(secondNamespace_) + sharedStateFolderLeft(), "")
        << first->output() << second->output();
  }
}

// A run that starts while another removes its state and the shared folder starts, whichever of
// the two takes the lock first.
TEST_F(SimulatedDeviceScriptTest, AStartWhileAnotherRunEndsStarts) {
  auto first = startDevice(namespace_);
  ASSERT_TRUE(deviceIsReady(*first)) << first->output();
  std::unique_ptr<ChildProcess> second;
  {
    const ScriptRunsLock lock;
    ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);
    ASSERT_TRUE(waitsForTheRunsLock(*first)) << "the first run does not remove its state";
    second = runScript(secondNamespace_);
    ASSERT_TRUE(waitsForTheRunsLock(*second)) << "the second run does not make its state";
  }
  waitForDevice(*second, secondNamespace_);
  EXPECT_TRUE(deviceIsReady(*second)) << second->output();
  EXPECT_TRUE(first->waitForExit(20)) << first->output();
  second->terminate(20);
  EXPECT_EQ(leftBehind(namespace_) + leftBehind(secondNamespace_) + sharedStateFolderLeft(), "")
      << first->output() << second->output();
}

}  // namespace
