// scripts/simulated-device removes what it made for the device (the network namespace, its state
// and the daemons in it) however the device ends: the device program ending by itself, or the
// script being terminated. Real time is measured here on purpose: the script and its daemons
// run on their own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/HeldProcess.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

namespace fs = std::filesystem;
using kbtest::ChildProcess;
using kbtest::HeldProcess;

// The command line of a process of /proc, its arguments joined by spaces; empty once it has gone.
std::string commandLine(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(file), {});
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

class SimulatedDeviceScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { KB_REQUIRE_ROOT_FOR_NAMESPACES(); }
  // What a failed case leaves behind goes, so that it spoils no other test.
  void TearDown() override {
    if (::geteuid() != 0) return;
    removeWhatTheScriptLeft();
    for (const auto& name : otherNamespaces_)
      ChildProcess({"ip", "netns", "delete", name}).waitForExit(10);
  }

  // Ends the script's processes that are left and removes its namespace and its state. Only
  // processes shown to be the script's are signalled: another namespace may have been given the
  // inode number of the script's once that has gone.
  void removeWhatTheScriptLeft() {
    for (const auto& process : scriptProcesses_) process.signal(SIGKILL);
    for (const pid_t pid : processesNamingPathsIn(state_)) {
      const auto process =
          HeldProcess::takeIf(pid, [this](pid_t id) { return namesPathIn(id, state_); });
      if (process) process->signal(SIGKILL);
    }
    ChildProcess({"ip", "netns", "delete", namespace_}).waitForExit(10);
    std::error_code error;
    fs::remove_all(state_, error);
  }

  // Starts the script and waits for the device; the script's processes are then known (also
  // those of a start that failed, for the clean-up).
  std::unique_ptr<ChildProcess> startDevice() {
    auto script = std::make_unique<ChildProcess>(std::vector<std::string>{
        "env", "KB_SIMDEV_NAMESPACE=" + namespace_, "KB_BUILD_DIR=" KB_BUILD_DIR,
        KB_SOURCE_DIR "/scripts/simulated-device", "device", "--dns-sd"});
    script->waitForOutput("kb_simdevice ready: ", 30);
    for (auto& process : HeldProcess::descendantsOf(script->pid()))
      scriptProcesses_.push_back(std::move(process));
    return script;
  }

  // The script's processes that still run: those it ran when the wait for its device ended, and
  // those run on its state (the message bus).
  std::vector<pid_t> daemons() const {
    auto found = processesNamingPathsIn(state_);
    for (const auto& process : scriptProcesses_)
      if (process.running() && std::find(found.begin(), found.end(), process.pid()) == found.end())
        found.push_back(process.pid());
    return found;
  }

  // The names of the script's processes that run, in order, one after a space each.
  std::string runningNames() const {
    std::vector<std::string> names;
    for (const auto& process : scriptProcesses_)
      if (process.running()) names.push_back(process.name());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names) text += " " + name;
    return text;
  }

  // Signals the device program the script started; false when it has none.
  bool signalDeviceProgram(int signal) const {
    for (const auto& process : scriptProcesses_)
      if (process.name() == "kb_simdevice" && process.running()) return process.signal(signal);
    return false;
  }

  // What the script has left behind, one thing a line; empty when nothing.
  std::string leftBehind() const {
    std::string left;
    if (fs::exists("/run/netns/" + namespace_)) left += "the namespace " + namespace_ + "\n";
    if (fs::exists(state_)) left += "the state " + state_.string() + "\n";
    for (const pid_t pid : daemons()) left += "the process " + commandLine(pid) + "\n";
    return left;
  }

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
  const fs::path state_ = "/run/kb-simdev/" + namespace_;
  std::vector<HeldProcess> scriptProcesses_;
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

}  // namespace
