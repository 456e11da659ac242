#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Shared/SSOAuth/SSOConfiguration.h"
#include "Shared/SSOAuth/tests/ScriptedKeychain.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "tests/fixtures/FakeDeviceFacts.h"
#include "tests/fixtures/FakeSystemLog.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/ScopedTrustedCertificate.h"
#include "tests/fixtures/TestHttpServer.h"

// Empty user defaults in memory for the guard's lifetime, so that no user's settings reach a test.
class ScopedMemoryDefaults {
 public:
  ScopedMemoryDefaults() { platform::UserDefaults::setStandard(defaults); }
  ~ScopedMemoryDefaults() { platform::UserDefaults::setStandard(nullptr); }
  ScopedMemoryDefaults(const ScopedMemoryDefaults&) = delete;
  ScopedMemoryDefaults& operator=(const ScopedMemoryDefaults&) = delete;

  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
};

// A fresh, empty $XDG_CACHE_HOME for the guard's lifetime, removed afterwards.
class ScopedCacheDirectory {
 public:
  ScopedCacheDirectory();
  ~ScopedCacheDirectory();
  ScopedCacheDirectory(const ScopedCacheDirectory&) = delete;
  ScopedCacheDirectory& operator=(const ScopedCacheDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> saved_;
};

// What the sign-in stands on, replaced for a test: a keychain, user defaults, system log,
// device facts and URL launcher in memory, a manual clock, and the account servers as one
// HTTPS test server on loopback.
class SSOTestEnvironment {
 public:
  using Reply = kbtest::TestHttpServer::Reply;

  SSOTestEnvironment();
  ~SSOTestEnvironment();
  SSOTestEnvironment(const SSOTestEnvironment&) = delete;
  SSOTestEnvironment& operator=(const SSOTestEnvironment&) = delete;

  static Reply json(int status, const std::string& body);
  // A configuration of the app's client "123-abc.apps.example" and "app-secret".
  static std::shared_ptr<SSOConfiguration> configuration();
  // The requests the server got for the path.
  std::vector<kbtest::TestHttpServer::Request> requestsFor(const std::string& path) const;
  // Runs the main loop until done holds (at most 10 s).
  static bool waitFor(const std::function<bool()>& done);

  platform::ScopedManualClock clock;
  std::shared_ptr<ScriptedKeychain> keychain = std::make_shared<ScriptedKeychain>();
  ScopedMemoryDefaults memoryDefaults;
  std::shared_ptr<platform::UserDefaults> defaults = memoryDefaults.defaults;
  std::shared_ptr<kbtest::FakeSystemLog> systemLog = std::make_shared<kbtest::FakeSystemLog>();
  std::shared_ptr<kbtest::FakeDeviceFacts> deviceFacts =
      std::make_shared<kbtest::FakeDeviceFacts>();
  std::shared_ptr<kbtest::FakeUrlLauncher> urlLauncher =
      std::make_shared<kbtest::FakeUrlLauncher>();
  ScopedCacheDirectory cacheDirectory;
  kbtest::TestHttpServer server{kbtest::TestHttpServer::Transport::kTls};
  kbtest::ScopedTrustedCertificate trust{server.certificate()};
};
