// scripts/simulated-device removes what it made for the device (the network namespace, its state
// and the daemons in it) however the device ends: the device program ending by itself, or the
// script being terminated. Real time is measured here on purpose: the script and its daemons
// run on their own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

namespace fs = std::filesystem;
using kbtest::ChildProcess;

// The command line of a process of /proc, its arguments joined by spaces; empty once it has gone.
std::string commandLine(const fs::path& process) {
  std::ifstream file(process / "cmdline", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(file), {});
  for (auto& c : text)
    if (c == '\0') c = ' ';
  return text;
}

// The processes of /proc that the predicate picks by their directory there.
std::vector<pid_t> processes(const std::function<bool(const fs::path&)>& picks) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const auto id = entry.path().filename().string();
    if (id.find_first_not_of("0123456789") == std::string::npos && picks(entry.path()))
      found.push_back(static_cast<pid_t>(std::stol(id)));
  }
  return found;
}

// What the /proc/PID/ns/net link of a process in the namespace names; empty without one.
std::string namespaceLink(const std::string& name) {
  struct stat info {};
  if (::stat(("/run/netns/" + name).c_str(), &info) != 0) return {};
  return "net:[" + std::to_string(info.st_ino) + "]";
}

class SimulatedDeviceScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { KB_REQUIRE_ROOT_FOR_NAMESPACES(); }
  // What a failed case leaves behind goes, so that it spoils no other test.
  void TearDown() override {
    if (::geteuid() != 0) return;
    for (const pid_t pid : daemons()) ::kill(pid, SIGKILL);
    ChildProcess({"ip", "netns", "delete", namespace_}).waitForExit(10);
    std::error_code error;
    fs::remove_all(state_, error);
  }

  // Starts the script and waits for the device; its namespace is then known.
  std::unique_ptr<ChildProcess> startDevice() {
    auto script = std::make_unique<ChildProcess>(std::vector<std::string>{
        "env", "KB_SIMDEV_NAMESPACE=" + namespace_, "KB_BUILD_DIR=" KB_BUILD_DIR,
        KB_SOURCE_DIR "/scripts/simulated-device", "device", "--dns-sd"});
    if (script->waitForOutput("kb_simdevice ready: ", 30))
      namespaceLink_ = namespaceLink(namespace_);
    return script;
  }

  // The processes in the device's namespace (which may outlive its name) and those run on its
  // state (the message bus).
  std::vector<pid_t> daemons() const {
    return processes([this](const fs::path& process) {
      std::error_code error;
      return (!namespaceLink_.empty() &&
              fs::read_symlink(process / "ns" / "net", error) == namespaceLink_) ||
             commandLine(process).find(state_.string()) != std::string::npos;
    });
  }

  // The device program in the script's namespace, or -1.
  pid_t deviceProgram() const {
    for (const pid_t pid : daemons()) {
      std::ifstream name("/proc/" + std::to_string(pid) + "/comm");
      std::string command;
      if (std::getline(name, command) && command == "kb_simdevice") return pid;
    }
    return -1;
  }

  // What the script has left behind, one thing a line; empty when nothing.
  std::string leftBehind() const {
    std::string left;
    if (fs::exists("/run/netns/" + namespace_)) left += "the namespace " + namespace_ + "\n";
    if (fs::exists(state_)) left += "the state " + state_.string() + "\n";
    for (const pid_t pid : daemons())
      left += "the process " + commandLine("/proc/" + std::to_string(pid)) + "\n";
    return left;
  }

  const std::string namespace_ = platform::format("kb-script-%d", ::getpid());
  const fs::path state_ = "/run/kb-simdev/" + namespace_;
  std::string namespaceLink_;
};

TEST_F(SimulatedDeviceScriptTest, RemovesEverythingWhenTheDeviceEndsOrTheScriptIsTerminated) {
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    auto script = startDevice();
    ASSERT_FALSE(namespaceLink_.empty()) << script->output();
    const pid_t device = deviceProgram();
    ASSERT_GT(device, 0);
    ASSERT_EQ(::kill(device, signal), 0);
    EXPECT_TRUE(script->waitForExit(20)) << "the script did not end after the device program\n"
                                         << script->output();
    EXPECT_EQ(leftBehind(), "");

    // The next start finds the namespace free; terminated, the script removes it again.
    script = startDevice();
    ASSERT_TRUE(script->output().find("kb_simdevice ready: ") != std::string::npos)
        << script->output();
    script->terminate(20);
    EXPECT_EQ(leftBehind(), "") << script->output();
  }
}

}  // namespace
