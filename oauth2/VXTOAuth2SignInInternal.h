#pragma once

#include <memory>
#include <optional>
#include <string>

#include "oauth2/VXTOAuth2SignIn.h"

// The sign-in for the maker's own account servers, whose hosts are settable for the whole
// program (none returns to the default: the accounts host for the first two, the API host for
// the user-info host).
class VXTOAuth2SignInInternal : public VXTOAuth2SignIn {
 public:
  static void setAccountsHost(std::optional<std::string> host);
  static std::string accountsHost();
  static void setAuthorizationHost(std::optional<std::string> host);
  static std::string authorizationHost();
  static void setUserInfoHost(std::optional<std::string> host);
  static std::string userInfoHost();

  // "/o/oauth2/programmatic_auth", "/o/oauth2/token" and "/o/oauth2/revoke" on the
  // authorization host, "/oauth2/v3/userinfo" on the user-info host.
  static std::optional<platform::Url> veltraAuthorizationURL();
  static std::optional<platform::Url> veltraTokenURL();
  static std::optional<platform::Url> veltraRevocationURL();
  static std::optional<platform::Url> veltraUserInfoURL();
  // None: the code arrives in a cookie.
  static std::optional<std::string> nativeClientRedirectURI();

  static std::shared_ptr<VXTOAuth2Authentication> standardVeltraAuthenticationForScope(
      const std::optional<std::string>& scope, const std::optional<std::string>& clientID,
      const std::optional<std::string>& clientSecret);
};
