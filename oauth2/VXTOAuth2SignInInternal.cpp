#include "oauth2/VXTOAuth2SignInInternal.h"

#include <mutex>

namespace {

// The program-wide hosts; empty means the default.
struct Hosts {
  std::mutex mutex;
  std::optional<std::string> accounts;
  std::optional<std::string> authorization;
  std::optional<std::string> userInfo;
};

Hosts& hosts() {
  static Hosts shared;
  return shared;
}

void store(std::optional<std::string> Hosts::*field, std::optional<std::string> host) {
  auto& all = hosts();
  std::lock_guard lock(all.mutex);
  all.*field = std::move(host);
}

std::optional<std::string> load(std::optional<std::string> Hosts::*field) {
  auto& all = hosts();
  std::lock_guard lock(all.mutex);
  return all.*field;
}

}  // namespace

void VXTOAuth2SignInInternal::setAccountsHost(std::optional<std::string> host) {
  store(&Hosts::accounts, std::move(host));
}

std::string VXTOAuth2SignInInternal::accountsHost() {
  return load(&Hosts::accounts).value_or(defaultAccountsHost());
}

void VXTOAuth2SignInInternal::setAuthorizationHost(std::optional<std::string> host) {
  store(&Hosts::authorization, std::move(host));
}

std::string VXTOAuth2SignInInternal::authorizationHost() {
  return load(&Hosts::authorization).value_or(defaultAccountsHost());
}

void VXTOAuth2SignInInternal::setUserInfoHost(std::optional<std::string> host) {
  store(&Hosts::userInfo, std::move(host));
}

std::string VXTOAuth2SignInInternal::userInfoHost() {
  return load(&Hosts::userInfo).value_or(defaultAPIHost());
}

std::optional<platform::Url> VXTOAuth2SignInInternal::veltraAuthorizationURL() {
  return httpsURL(authorizationHost(), "/o/oauth2/programmatic_auth");
}

std::optional<platform::Url> VXTOAuth2SignInInternal::veltraTokenURL() {
  return httpsURL(authorizationHost(), "/o/oauth2/token");
}

std::optional<platform::Url> VXTOAuth2SignInInternal::veltraRevocationURL() {
  return httpsURL(authorizationHost(), "/o/oauth2/revoke");
}

std::optional<platform::Url> VXTOAuth2SignInInternal::veltraUserInfoURL() {
  return httpsURL(userInfoHost(), "/oauth2/v3/userinfo");
}

std::optional<std::string> VXTOAuth2SignInInternal::nativeClientRedirectURI() {
  return std::nullopt;
}

std::shared_ptr<VXTOAuth2Authentication>
VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope(
    const std::optional<std::string>& scope, const std::optional<std::string>& clientID,
    const std::optional<std::string>& clientSecret) {
  auto authentication = VXTOAuth2Authentication::authenticationWithServiceProvider(
      kServiceProviderVeltra, veltraTokenURL(), nativeClientRedirectURI(), clientID, clientSecret);
  authentication->setScope(scope);
  return authentication;
}
