#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "oauth2/VXTOAuth2SignIn.h"

// The sign-in for the maker's own account servers: their hosts are settable for the whole
// program (none returns to the default: the accounts host for the first two, the API host for
// the user-info host), it asks for the account-login scope and takes the code from a cookie.
// It also turns an authentication into the account system's login values, an "uber" token and
// a token-login URL.
class VXTOAuth2SignInInternal : public VXTOAuth2SignIn {
 public:
  using LoginValues = std::map<std::string, std::string>;
  using LoginValuesHandler = std::function<void(const std::optional<LoginValues>& values,
                                                const std::optional<platform::Error>& error)>;
  using TokenHandler = std::function<void(const std::optional<std::string>& token,
                                          const std::optional<platform::Error>& error)>;
  using URLHandler = std::function<void(const std::optional<platform::Url>& url,
                                        const std::optional<platform::Error>& error)>;

  static constexpr const char* kDefaultAuthTokenService = "zirk";
  static constexpr const char* kCodeCookieName = "oauth_code";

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
  static void revokeTokenForVeltraAuthentication(
      const std::shared_ptr<VXTOAuth2Authentication>& authentication);

  // The account system's login values of the authentication ("key=value" lines of
  // "/accounts/OAuthLogin"); source defaults to defaultSourceString().
  static void fetchClientLoginValuesWithAuth(
      const std::shared_ptr<VXTOAuth2Authentication>& authentication,
      const std::optional<std::string>& service, const std::optional<std::string>& source,
      LoginValuesHandler handler);
  // The same with the "uber" token asked for; the answer is the token text.
  static void fetchUberAuthTokenWithAuth(
      const std::shared_ptr<VXTOAuth2Authentication>& authentication,
      const std::optional<std::string>& service, const std::optional<std::string>& source,
      TokenHandler handler);
  // A token of "/accounts/IssueAuthToken" for the "SID" and "LSID" values; an empty answer is
  // "com.veltra.VXTOAuth2" -1.
  static void fetchAuthTokenWithValues(const LoginValues& values,
                                       const std::optional<std::string>& service,
                                       bool isSessionOnly, TokenHandler handler);
  static void fetchTokenAuthURLWithAuth(
      const std::shared_ptr<VXTOAuth2Authentication>& authentication,
      const std::optional<std::string>& service, const std::optional<std::string>& source,
      const std::string& urlString, URLHandler handler);
  static void fetchTokenAuthURLWithValues(const LoginValues& values,
                                          const std::optional<std::string>& service,
                                          const std::optional<std::string>& source,
                                          const std::string& urlString, URLHandler handler);
  // "/accounts/TokenAuth" on the accounts host, signing the browser in and going on to urlString.
  static std::optional<platform::Url> tokenAuthURLWithAuthToken(
      const std::string& token, const std::optional<std::string>& service,
      const std::optional<std::string>& source, const std::string& urlString);
  static LoginValues dictionaryWithClientLoginResponseString(const std::string& text);
  // The app's bundle identifier, else "vxt-oauth2i".
  static std::string defaultSourceString();

  static std::shared_ptr<VXTOAuth2SignInInternal> create(
      std::shared_ptr<VXTOAuth2Authentication> authentication,
      std::optional<platform::Url> authorizationURL, WebRequestHandler webRequestHandler,
      FinishedHandler finishedHandler);
  VXTOAuth2SignInInternal(PassKey, std::shared_ptr<VXTOAuth2Authentication> authentication,
                          std::optional<platform::Url> authorizationURL,
                          WebRequestHandler webRequestHandler, FinishedHandler finishedHandler);

  const std::optional<std::string>& authorizationEmail() const { return authorizationEmail_; }
  void setAuthorizationEmail(std::optional<std::string> email) {
    authorizationEmail_ = std::move(email);
  }
  const std::optional<std::string>& authorizationTemplate() const { return authorizationTemplate_; }
  void setAuthorizationTemplate(std::optional<std::string> value) {
    authorizationTemplate_ = std::move(value);
  }
  bool shouldUseLoginScope() const { return shouldUseLoginScope_; }
  void setShouldUseLoginScope(bool value) { shouldUseLoginScope_ = value; }

  // Adds the account-login scope when asked to, then starts as any sign-in.
  bool startSigningIn() override;
  // The code never comes in a title here.
  bool titleChanged(const std::string& title) override;
  // Takes the code from the secure, HTTP-only "oauth_code" cookie of the authorisation URL.
  bool cookiesChanged(VXTCookieStorage& cookieStorage) override;
  // The base fields without "response_type" and "redirect_uri", with "email" and "tmpl".
  std::optional<VXTOAuth2FormFields> parametersForWebRequest() const override;

 protected:
  std::optional<std::string> classNativeRedirectURI() const override;
  std::optional<platform::Url> classUserInfoURL() const override;

 private:
  static void fetchLoginText(const std::shared_ptr<VXTOAuth2Authentication>& authentication,
                             const std::optional<std::string>& service,
                             const std::optional<std::string>& source, bool doUberAuthFetch,
                             std::function<void(const std::optional<std::string>& text,
                                                const std::optional<platform::Error>& error)>
                                 completion);

  std::optional<std::string> authorizationEmail_;
  std::optional<std::string> authorizationTemplate_;
  bool shouldUseLoginScope_ = false;
};
