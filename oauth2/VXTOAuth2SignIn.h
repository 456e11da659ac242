#pragma once

#include <memory>
#include <optional>
#include <string>

#include "oauth2/VXTOAuth2Authentication.h"
#include "platform/core/Url.h"

// The browser side of an OAuth 2 sign-in with the maker's account servers: their endpoints and
// scopes, and the authentications made for them. The hosts are deployment settings (see
// VXTOAuth2Settings).
class VXTOAuth2SignIn {
 public:
  static constexpr const char* kServiceProviderVeltra = "Veltra";

  static constexpr const char* kAccountsHostSetting = "VXTOAuth2AccountsHost";
  static constexpr const char* kAPIHostSetting = "VXTOAuth2APIHost";
  static constexpr const char* kWebHostSetting = "VXTOAuth2WebHost";
  static constexpr const char* kMainDomainSetting = "VXTOAuth2MainDomain";
  static constexpr const char* kDefaultAccountsHost = "accounts.veltra.com";
  static constexpr const char* kDefaultAPIHost = "api.veltra.com";
  static constexpr const char* kDefaultWebHost = "www.veltra.com";
  static constexpr const char* kDefaultMainDomain = "veltra.com";

  virtual ~VXTOAuth2SignIn() = default;

  // The maker's hosts: accounts (sign-in pages and tokens), API (user info and scopes), web
  // (the account-login scope), and its main domain.
  static std::string defaultAccountsHost();
  static std::string defaultAPIHost();
  static std::string webHost();
  static std::string mainDomain();

  // Endpoints on the accounts host ("/o/oauth2/auth", "/o/oauth2/token", "/o/oauth2/revoke")
  // and the API host ("/oauth2/v3/userinfo"); none when a configured host makes no URL.
  static std::optional<platform::Url> veltraAuthorizationURL();
  static std::optional<platform::Url> veltraTokenURL();
  static std::optional<platform::Url> veltraRevocationURL();
  static std::optional<platform::Url> veltraUserInfoURL();
  // "urn:ietf:wg:oauth:2.0:oob": the code arrives in the page title.
  static std::optional<std::string> nativeClientRedirectURI();

  static std::string userInfoEmailScope();
  static std::string userInfoProfileScope();
  static std::string accountLoginScope();

  // Provider "Veltra", this class's token URL and native redirect URI, the client and the scope.
  static std::shared_ptr<VXTOAuth2Authentication> standardVeltraAuthenticationForScope(
      const std::optional<std::string>& scope, const std::optional<std::string>& clientID,
      const std::optional<std::string>& clientSecret);

 protected:
  // "https://<host><path>", none when that is no URL.
  static std::optional<platform::Url> httpsURL(const std::string& host, const std::string& path);
};
