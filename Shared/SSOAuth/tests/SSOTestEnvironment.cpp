/*
 * Swaps the process-wide services that sign-in code uses for in-memory fakes and one loopback
 * server, and undoes that on destruction. Since the replacements and the cache variable are global
 * to the process, two environments must not overlap. A test drives the main loop with waitFor,
 * then inspects requestsFor.
 */
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "oauth2/VXTOAuth2SignInInternal.h"
#include "platform/core/RunLoop.h"
#include "platform/security/Keychain.h"
#include "platform/system/DeviceFacts.h"
#include "platform/system/SystemLog.h"
#include "platform/system/UrlLauncher.h"

ScopedCacheDirectory::ScopedCacheDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sso-cache-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a cache directory");
  path_ = pattern;
  // Copied into a string because the setenv below may invalidate the pointer from getenv.
  if (const char* value = std::getenv("XDG_CACHE_HOME")) saved_ = value;
  ::setenv("XDG_CACHE_HOME", path_.c_str(), 1);
}

ScopedCacheDirectory::~ScopedCacheDirectory() {
  // An empty saved_ means the variable was unset, which is not the same as set to an empty string.
  if (saved_)
    ::setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
  // The error_code overload does not throw for file system errors; an exception leaving this
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

SSOTestEnvironment::SSOTestEnvironment() {
  platform::Keychain::setShared(keychain);
  platform::SystemLog::setShared(systemLog);
  platform::DeviceFacts::setShared(deviceFacts);
  platform::UrlLauncher::setShared(urlLauncher);
  // The three hosts share one address and port, so requests are told apart by path.
  const std::string host = server.address() + ":" + std::to_string(server.port());
  VXTOAuth2SignInInternal::setAccountsHost(host);
  VXTOAuth2SignInInternal::setAuthorizationHost(host);
  VXTOAuth2SignInInternal::setUserInfoHost(host);
}

SSOTestEnvironment::~SSOTestEnvironment() {
  // This body runs before the members are destroyed, so the hosts stop naming server while it
  // still exists.
  VXTOAuth2SignInInternal::setAccountsHost(std::nullopt);
  VXTOAuth2SignInInternal::setAuthorizationHost(std::nullopt);
  VXTOAuth2SignInInternal::setUserInfoHost(std::nullopt);
  platform::UrlLauncher::setShared(nullptr);
  platform::DeviceFacts::setShared(nullptr);
  platform::SystemLog::setShared(nullptr);
  platform::Keychain::setShared(nullptr);
}

SSOTestEnvironment::Reply SSOTestEnvironment::json(int status, const std::string& body) {
  return Reply::text(status, body, "application/json");
}

std::shared_ptr<SSOConfiguration> SSOTestEnvironment::configuration() {
  return std::make_shared<SSOConfiguration>("123-abc.apps.example", "app-secret");
}

std::vector<kbtest::TestHttpServer::Request> SSOTestEnvironment::requestsFor(
    const std::string& path) const {
  std::vector<kbtest::TestHttpServer::Request> matching;
  for (auto& request : server.requests())
    if (request.path == path) matching.push_back(std::move(request));
  return matching;
}

bool SSOTestEnvironment::waitFor(const std::function<bool()>& done) {
  return platform::RunLoop::main().runUntil(done, 10);
}
