#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"

#include "oauth2/VXTOAuth2SignInInternal.h"
#include "platform/core/RunLoop.h"
#include "platform/security/Keychain.h"
#include "platform/system/DeviceFacts.h"
#include "platform/system/SystemLog.h"
#include "platform/system/UrlLauncher.h"

SSOTestEnvironment::SSOTestEnvironment() {
  platform::Keychain::setShared(keychain);
  platform::SystemLog::setShared(systemLog);
  platform::DeviceFacts::setShared(deviceFacts);
  platform::UrlLauncher::setShared(urlLauncher);
  const std::string host = server.address() + ":" + std::to_string(server.port());
  VXTOAuth2SignInInternal::setAccountsHost(host);
  VXTOAuth2SignInInternal::setAuthorizationHost(host);
  VXTOAuth2SignInInternal::setUserInfoHost(host);
}

SSOTestEnvironment::~SSOTestEnvironment() {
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

std::vector<fixtures::TestHttpServer::Request> SSOTestEnvironment::requestsFor(
    const std::string& path) const {
  std::vector<fixtures::TestHttpServer::Request> matching;
  for (auto& request : server.requests())
    if (request.path == path) matching.push_back(std::move(request));
  return matching;
}

bool SSOTestEnvironment::waitFor(const std::function<bool()>& done) {
  return platform::RunLoop::main().runUntil(done, 10);
}
