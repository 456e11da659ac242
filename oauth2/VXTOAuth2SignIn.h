#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "oauth2/VXTOAuth2Authentication.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/RoutingSource.h"
#include "platform/net/UrlRequest.h"
#include "toolbox/VXTCookieStorage.h"
#include "toolbox/VXTHTTPFetcher.h"

inline constexpr const char* kVXTOAuth2UserSignedInNotification = "kVXTOAuth2UserSignedIn";
inline constexpr const char* kVXTOAuthNetworkLostNotification = "kVXTOAuthNetworkLost";
inline constexpr const char* kVXTOAuthNetworkFoundNotification = "kVXTOAuthNetworkFound";

// The browser side of an OAuth 2 authorisation-code sign-in with the maker's account servers.
// It builds the authorisation request for a web view that its owner shows, is told what the
// web view loads (redirects, titles, cookies, load failures), takes the code from the redirect
// to the redirect URI or from the page title, exchanges it through its authentication, reads
// the account's user id and e-mail, and reports the outcome once. While the page is shown it
// watches the reachability of the authorisation host.
//
// Everything runs on the thread of the run loop that the web view and the fetchers use. The
// hosts are deployment settings (see VXTOAuth2Settings).
class VXTOAuth2SignIn : public std::enable_shared_from_this<VXTOAuth2SignIn> {
 protected:
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Data = std::vector<uint8_t>;
  // A request to show, or none to close the page.
  using WebRequestHandler = std::function<void(VXTOAuth2SignIn& signIn,
                                               const std::optional<platform::UrlRequest>& request)>;
  using FinishedHandler = std::function<void(
      VXTOAuth2SignIn& signIn, const std::shared_ptr<VXTOAuth2Authentication>& authentication,
      const std::optional<platform::Error>& error)>;

  static constexpr const char* kServiceProviderVeltra = "Veltra";
  static constexpr double kDefaultNetworkLossTimeout = 30.0;

  static constexpr const char* kAccountsHostSetting = "VXTOAuth2AccountsHost";
  static constexpr const char* kAPIHostSetting = "VXTOAuth2APIHost";
  static constexpr const char* kWebHostSetting = "VXTOAuth2WebHost";
  static constexpr const char* kMainDomainSetting = "VXTOAuth2MainDomain";
  static constexpr const char* kDefaultAccountsHost = "accounts.veltra.com";
  static constexpr const char* kDefaultAPIHost = "api.veltra.com";
  static constexpr const char* kDefaultWebHost = "www.veltra.com";
  static constexpr const char* kDefaultMainDomain = "veltra.com";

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
  // The URL with the form text appended to its query; user, password and fragment are dropped.
  static platform::UrlRequest mutableURLRequestWithURL(const platform::Url& url,
                                                       const std::string& paramString);
  // A GET of this class's user-info endpoint, authorized by the authentication.
  static std::shared_ptr<VXTHTTPFetcher> userInfoFetcherWithAuth(
      const std::shared_ptr<VXTOAuth2Authentication>& authentication);
  // Revokes a refresh token of the maker's provider, without waiting for the answer, and in
  // every case forgets the authentication's tokens at once.
  static void revokeTokenForVeltraAuthentication(
      const std::shared_ptr<VXTOAuth2Authentication>& authentication);
  // Base64 with the URL-safe alphabet, padding optional; none when the text is not that.
  static std::optional<Data> decodeWebSafeBase64(const std::string& text);

  // Without a web-request handler the sign-in shows no page (a code exchange).
  static std::shared_ptr<VXTOAuth2SignIn> create(
      std::shared_ptr<VXTOAuth2Authentication> authentication,
      std::optional<platform::Url> authorizationURL, WebRequestHandler webRequestHandler,
      FinishedHandler finishedHandler);

  VXTOAuth2SignIn(PassKey, std::shared_ptr<VXTOAuth2Authentication> authentication,
                  std::optional<platform::Url> authorizationURL,
                  WebRequestHandler webRequestHandler, FinishedHandler finishedHandler);
  virtual ~VXTOAuth2SignIn();
  VXTOAuth2SignIn(const VXTOAuth2SignIn&) = delete;
  VXTOAuth2SignIn& operator=(const VXTOAuth2SignIn&) = delete;

  const std::shared_ptr<VXTOAuth2Authentication>& authentication() const { return authentication_; }
  const std::optional<platform::Url>& authorizationURL() const { return authorizationURL_; }
  void setAuthorizationURL(std::optional<platform::Url> url) { authorizationURL_ = std::move(url); }
  const VXTOAuth2FormFields& additionalAuthorizationParameters() const {
    return additionalAuthorizationParameters_;
  }
  void setAdditionalAuthorizationParameters(VXTOAuth2FormFields fields) {
    additionalAuthorizationParameters_ = std::move(fields);
  }
  bool hasHandledCallback() const { return hasHandledCallback_.load(); }
  std::shared_ptr<VXTHTTPFetcher> pendingFetcher() const;
  bool shouldFetchVeltraUserEmail() const { return shouldFetchVeltraUserEmail_; }
  void setShouldFetchVeltraUserEmail(bool value) { shouldFetchVeltraUserEmail_ = value; }
  bool shouldFetchVeltraUserProfile() const { return shouldFetchVeltraUserProfile_; }
  void setShouldFetchVeltraUserProfile(bool value) { shouldFetchVeltraUserProfile_ = value; }
  // The user-info reply or the ID token's claims.
  const std::optional<platform::Json>& userProfile() const { return userProfile_; }
  double networkLossTimeoutInterval() const { return networkLossTimeoutInterval_; }
  void setNetworkLossTimeoutInterval(double seconds) { networkLossTimeoutInterval_ = seconds; }
  // Anything the owner keeps with the sign-in; the sign-in never reads it.
  const std::any& userData() const { return userData_; }
  void setUserData(std::any value) { userData_ = std::move(value); }
  // Where the reachability watch reads the routing state (the kernel's when none).
  void setRoutingSource(std::shared_ptr<platform::RoutingSource> source) {
    routingSource_ = std::move(source);
  }

  // Adds the user-info scopes and asks for the authorisation page.
  virtual bool startSigningIn();
  // Calls from the web view's owner; each answers whether the sign-in took the event.
  bool requestRedirectedToRequest(const platform::UrlRequest& request);
  virtual bool titleChanged(const std::string& title);
  virtual bool cookiesChanged(VXTCookieStorage& cookieStorage);
  bool loadFailedWithError(const platform::Error& error);
  void windowWasClosed();
  // Gives up without telling anybody.
  void cancelSigningIn();

  // The steps, callable by subclasses.
  virtual std::optional<VXTOAuth2FormFields> parametersForWebRequest() const;
  bool startWebRequest();
  void addScopeForVeltraUserInfo();
  void closeTheWindow();
  void authCodeObtained();
  void fetchVeltraUserInfo();
  void updateVeltraUserInfoWithData(std::span<const uint8_t> data);
  void finishSignInWithError(const std::optional<platform::Error>& error);
  void startReachabilityCheck();
  void stopReachabilityCheck();

 protected:
  // What "this class" means for the endpoints a sign-in uses.
  virtual std::optional<std::string> classNativeRedirectURI() const;
  virtual std::optional<platform::Url> classUserInfoURL() const;
  virtual platform::UrlRequest webRequestWithURL(const platform::Url& url,
                                                 const std::string& paramString) const;

  static std::optional<platform::Url> httpsURL(const std::string& host, const std::string& path);
  static std::shared_ptr<VXTHTTPFetcher> userInfoFetcherWithAuth(
      const std::shared_ptr<VXTOAuth2Authentication>& authentication,
      const std::optional<platform::Url>& url);
  static void revokeToken(const std::shared_ptr<VXTOAuth2Authentication>& authentication,
                          const std::optional<platform::Url>& revocationURL);

 private:
  void authFinished(const std::optional<platform::Error>& error);
  void infoFetcherFinished(const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                           const std::optional<Data>& data,
                           const std::optional<platform::Error>& error);
  void invokeFinalCallbackWithError(const std::optional<platform::Error>& error);
  void setPendingFetcher(std::shared_ptr<VXTHTTPFetcher> fetcher);
  void reachabilityChanged(uint32_t flags);
  void networkLossTimerFired();

  const std::shared_ptr<VXTOAuth2Authentication> authentication_;
  std::optional<platform::Url> authorizationURL_;
  VXTOAuth2FormFields additionalAuthorizationParameters_;
  WebRequestHandler webRequestHandler_;
  FinishedHandler finishedHandler_;
  std::atomic<bool> hasHandledCallback_ = false;
  mutable std::mutex pendingMutex_;
  std::shared_ptr<VXTHTTPFetcher> pendingFetcher_;
  bool shouldFetchVeltraUserEmail_ = false;
  bool shouldFetchVeltraUserProfile_ = false;
  std::optional<platform::Json> userProfile_;

  double networkLossTimeoutInterval_ = kDefaultNetworkLossTimeout;
  std::shared_ptr<platform::RoutingSource> routingSource_;
  std::shared_ptr<platform::NetworkReachability> reachability_;
  platform::TaskHandle networkLossTimer_;
  bool hasNotifiedNetworkLoss_ = false;
  std::any userData_;
};
