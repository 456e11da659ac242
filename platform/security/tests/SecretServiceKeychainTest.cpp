/*
 * Runs the shared keychain rules against a real keyring daemon on a private session bus, and
 * checks the answer when no bus can be reached. KeyringSession first prepares a temporary home and
 * the environment, then start() launches the bus and after it the daemon. The test polls until the
 * keyring answers before it runs the rules. All rules share that one keyring, so it is emptied
 * between them. Environment variables are how the bus address reaches the keychain.
 */
#include "platform/security/SecretServiceKeychain.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "KeychainBehaviour.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/KeptProcess.h"

namespace {

using platform::KeychainMatchLimit;
using platform::SecretServiceKeychain;

// Only the exact value "true" counts; an unset variable or another value such as "1" does not.
bool onCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Looks in three fixed folders and not along PATH, so a program installed elsewhere counts as
// missing.
bool hasProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// A private session bus (no service activation) with a keyring daemon on it, its login
// collection unlocked by a test password, all under a temporary home; stopped on destruction.
class KeyringSession {
 public:
  KeyringSession() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kb-keyring-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* dir : {"data", "config", "cache", "run", "bus"})
      std::filesystem::create_directories(root_ + "/" + dir);
    ::chmod((root_ + "/run").c_str(), 0700);
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before start() hands it to the bus.
    std::ofstream(root_ + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir="
        << root_ << "/bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
        << "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
        << "</policy></busconfig>\n";
  }
  ~KeyringSession() {
    // The daemon is a client of the bus, so it goes first. The folder goes last because both
    // processes keep files in it.
    keyring_.reset();
    bus_.reset();
    std::filesystem::remove_all(root_);
  }

  // Empty on success, else why the session could not start.
  std::optional<std::string> start() {
    if (!hasProgram("dbus-daemon") || !hasProgram("gnome-keyring-daemon"))
      return "dbus-daemon or gnome-keyring-daemon is not installed (scripts/install-deps)";
    // Under keepers: the daemons end, and the bus's keeper removes the folder, also when the
    // test dies first.
    bus_ = kbtest::runKept({"--remove", root_}, {"dbus-daemon", "--nofork", "--print-address=1",
                                                 "--config-file=" + root_ + "/bus.conf"});
    // The bus prints its address as one line. Waiting for the newline makes sure that the address
    // is not read half written.
    if (!bus_->waitForOutput("\n")) return "the session bus did not start: " + bus_->output();
    const std::string& output = bus_->output();
    const auto start = output.find("unix:");
    if (start == std::string::npos) return "the session bus gave no address: " + output;
    // Takes the text from "unix:" up to the newline, which is left out because it would spoil the
    // address.
    const std::string address = output.substr(start, output.find('\n', start) - start);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // The bus address must be in the environment before this starts, since the daemon finds the
    // bus through it.
    keyring_ = kbtest::runKept(
        {}, {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"});
    keyring_->write("kestrelbox-test-password");
    // The daemon reads the password up to the end of its input, so it unlocks nothing until the
    // input is closed.
    keyring_->closeInput();
    // Success here means only that the processes were launched; the keyring may not answer yet.
    return std::nullopt;
  }

  // What the keyring daemon said, read for up to a second.
  std::string keyringOutput() {
    keyring_->waitForOutput("\n", 1);
    return keyring_->output();
  }

 private:
  std::string root_;
  std::unique_ptr<kbtest::ChildProcess> bus_;
  std::unique_ptr<kbtest::ChildProcess> keyring_;
};

// Waits (real time: the daemon runs on its own clock) until the keyring answers on the bus.
bool waitUntilServing(SecretServiceKeychain& keychain) {
  // The deadline is looked at between searches, so one slow search can run past the 20 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<platform::KeychainItem> items;
    // "Not found" is the answer of a running, empty keyring. Other codes mean trying again, and so
    // does success, because items in a new keyring would break the rules' counts.
    if (keychain.copyMatching({}, KeychainMatchLimit::kAll, &items) ==
        platform::kKeychainItemNotFound)
      return true;
  }
  return false;
}

TEST(SecretServiceKeychainTest, KeepsTheKeychainRulesInARealKeyring) {
  KeyringSession session;
  // The bus address is set only by start() below, so the keychain must not depend on it while
  // being constructed. Declared after the session, it is also destroyed before the daemons stop.
  SecretServiceKeychain keychain("PREFIX.com.example.app");
  auto failure = session.start();
  if (!failure && !waitUntilServing(keychain))
    failure = "the keyring daemon did not answer: " + session.keyringOutput();
  if (failure) {
    // On CI a keyring that can't start is a failure, so the test can't silently drop out there;
    // elsewhere it is skipped.
    if (onCi()) FAIL() << *failure;
    GTEST_SKIP() << "No Secret Service for this test: " << *failure;
  }

  for (const auto& behaviour : kbtest::keychainBehaviours()) {
    SCOPED_TRACE(behaviour.name);
    behaviour.run(keychain, "PREFIX.com.example.app");
    // The empty query removes everything. Its status is not checked, because the search below
    // proves the result and stops the test if an item is left.
    keychain.remove({});
    std::vector<platform::KeychainItem> left;
    ASSERT_EQ(keychain.copyMatching({}, KeychainMatchLimit::kAll, &left),
              platform::kKeychainItemNotFound);
  }

  // Another client of the same keyring sees the items (the maker's other programs).
  platform::KeychainItem shared;
  shared.service = "com.example.shared";
  shared.account = "user";
  shared.data = {1, 2, 3};
  ASSERT_EQ(keychain.add(shared), platform::kKeychainSuccess);
  // This keychain has another default group, yet a search without a group must not be narrowed to
  // it. The item keeps the group of the keychain that added it.
  SecretServiceKeychain other("OTHER.com.example.other");
  std::vector<platform::KeychainItem> seen;
  ASSERT_EQ(other.copyMatching({}, KeychainMatchLimit::kAll, &seen), platform::kKeychainSuccess);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].data, shared.data);
  EXPECT_EQ(seen[0].accessGroup, "PREFIX.com.example.app");
}

TEST(SecretServiceKeychainTest, WithoutAServiceAnswersNotAvailable) {
  char pattern[] = "/tmp/kb-nobus-XXXXXX";
  // The folder is new and empty, so the socket "none" inside it does not exist and connecting must
  // fail.
  const std::string root = ::mkdtemp(pattern);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/none").c_str(), 1);
  SecretServiceKeychain keychain("PREFIX.app");
  std::vector<platform::KeychainItem> items;
  // A missing service must not look like an empty keychain: waitUntilServing takes "not found" as
  // the sign that the keyring is up.
  EXPECT_EQ(keychain.copyMatching({}, KeychainMatchLimit::kAll, &items),
            platform::kKeychainNotAvailable);
  platform::KeychainItem item;
  item.service = "svc";
  EXPECT_EQ(keychain.add(item), platform::kKeychainNotAvailable);
  std::filesystem::remove_all(root);
}

}  // namespace
