#include "oauth2/VXTOAuth2SignIn.h"

#include "oauth2/VXTOAuth2Settings.h"

std::string VXTOAuth2SignIn::defaultAccountsHost() {
  return VXTOAuth2Settings::stringForKey(kAccountsHostSetting, kDefaultAccountsHost);
}

std::string VXTOAuth2SignIn::defaultAPIHost() {
  return VXTOAuth2Settings::stringForKey(kAPIHostSetting, kDefaultAPIHost);
}

std::string VXTOAuth2SignIn::webHost() {
  return VXTOAuth2Settings::stringForKey(kWebHostSetting, kDefaultWebHost);
}

std::string VXTOAuth2SignIn::mainDomain() {
  return VXTOAuth2Settings::stringForKey(kMainDomainSetting, kDefaultMainDomain);
}

std::optional<platform::Url> VXTOAuth2SignIn::httpsURL(const std::string& host,
                                                       const std::string& path) {
  auto url = platform::Url::parse("https://" + host + path);
  if (!url || url->host().empty()) return std::nullopt;
  return url;
}

std::optional<platform::Url> VXTOAuth2SignIn::veltraAuthorizationURL() {
  return httpsURL(defaultAccountsHost(), "/o/oauth2/auth");
}

std::optional<platform::Url> VXTOAuth2SignIn::veltraTokenURL() {
  return httpsURL(defaultAccountsHost(), "/o/oauth2/token");
}

std::optional<platform::Url> VXTOAuth2SignIn::veltraRevocationURL() {
  return httpsURL(defaultAccountsHost(), "/o/oauth2/revoke");
}

std::optional<platform::Url> VXTOAuth2SignIn::veltraUserInfoURL() {
  return httpsURL(defaultAPIHost(), "/oauth2/v3/userinfo");
}

std::optional<std::string> VXTOAuth2SignIn::nativeClientRedirectURI() {
  return "urn:ietf:wg:oauth:2.0:oob";
}

std::string VXTOAuth2SignIn::userInfoEmailScope() {
  return "https://" + defaultAPIHost() + "/auth/userinfo.email";
}

std::string VXTOAuth2SignIn::userInfoProfileScope() {
  return "https://" + defaultAPIHost() + "/auth/userinfo.profile";
}

std::string VXTOAuth2SignIn::accountLoginScope() {
  return "https://" + webHost() + "/accounts/OAuthLogin";
}

std::shared_ptr<VXTOAuth2Authentication> VXTOAuth2SignIn::standardVeltraAuthenticationForScope(
    const std::optional<std::string>& scope, const std::optional<std::string>& clientID,
    const std::optional<std::string>& clientSecret) {
  auto authentication = VXTOAuth2Authentication::authenticationWithServiceProvider(
      kServiceProviderVeltra, veltraTokenURL(), nativeClientRedirectURI(), clientID, clientSecret);
  authentication->setScope(scope);
  return authentication;
}
