/*
 * Runs an OAuth 2 authorization-code sign-in through a web view owned by the caller.
 * startSigningIn widens the scope and hands the first request to the web handler; the owner then
 * reports redirects, titles, load failures and closing through the event methods. A recognised
 * reply is stored in the authentication object and authCodeObtained exchanges its code, after
 * which authFinished may look up the user's identity. Success and failure both end in
 * invokeFinalCallbackWithError, which drops the handlers so that the outcome is delivered once. A
 * reachability watch runs beside the web view and posts notifications about the network without
 * ending the sign-in.
 */
#include "oauth2/VXTOAuth2SignIn.h"

#include "internal/VXTOAuth2Support.h"
#include "oauth2/VXTOAuth2Settings.h"
#include "platform/core/Base64.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Text.h"
#include "platform/net/RoutingTable.h"
#include "platform/net/UrlError.h"

using vxt_oauth2::isNonEmpty;

namespace {

constexpr double kUserInfoMaxRetryInterval = 15.0;

// A JSON value read as a boolean the way a text answers one: "true", "yes" or a leading non-zero
// digit count as true.
bool booleanOf(const platform::Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (!value.is_string()) return false;
  const std::string text(platform::trimmedAsciiWhitespace(value.get<std::string>()));
  if (text.empty()) return false;
  const char first = text.front();
  if (first == 'Y' || first == 'y' || first == 'T' || first == 't') return true;
  // One sign and the leading zeros are skipped so that the first remaining character decides:
  // "-007" is true, while "000" and "0.5" are false.
  size_t digit = first == '+' || first == '-' ? 1 : 0;
  while (digit < text.size() && text[digit] == '0') ++digit;
  return digit < text.size() && text[digit] >= '1' && text[digit] <= '9';
}

// None when the error carries no failing address or the address does not parse;
// loadFailedWithError then leaves the error to its caller.
std::optional<platform::Url> failingURLOf(const platform::Error& error) {
  const auto text = error.userInfoString(platform::UrlError::kFailingUrlStringKey);
  return text ? platform::Url::parse(*text) : std::nullopt;
}

}  // namespace

// Hosts, endpoints and scopes

std::string VXTOAuth2SignIn::defaultAccountsHost() {
  // Settings are looked up on every call, so a changed value applies to the next URL or scope that
  // is built.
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

// This is the out-of-band marker, not an address that a browser can load. With it,
// requestRedirectedToRequest declines every request and the reply is picked up by titleChanged.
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

platform::UrlRequest VXTOAuth2SignIn::mutableURLRequestWithURL(const platform::Url& url,
                                                               const std::string& paramString) {
  if (paramString.empty()) return platform::UrlRequest(url);
  const std::string query = url.query() ? *url.query() + "&" + paramString : paramString;
  // A colon inside the host means an IPv6 literal, which needs brackets; otherwise the colons of
  // "::1" could not be told from the one before the port.
  const std::string host =
      url.host().find(':') != std::string::npos ? "[" + url.host() + "]" : url.host();
  const std::string port = url.port() ? ":" + std::to_string(*url.port()) : std::string();
  const auto rebuilt =
      platform::Url::parse(url.scheme() + "://" + host + port + url.path() + "?" + query);
  return platform::UrlRequest(rebuilt.value_or(url));
}

std::shared_ptr<VXTHTTPFetcher> VXTOAuth2SignIn::userInfoFetcherWithAuth(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication) {
  return userInfoFetcherWithAuth(authentication, veltraUserInfoURL());
}

std::shared_ptr<VXTHTTPFetcher> VXTOAuth2SignIn::userInfoFetcherWithAuth(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication,
    const std::optional<platform::Url>& url) {
  std::optional<platform::UrlRequest> request;
  if (url) {
    request.emplace(*url);
    request->setValueForHeader("User-Agent", authentication->userAgent());
    request->setValueForHeader("Cache-Control", "no-cache");
  }
  const auto service = authentication->fetcherService();
  // The service is used only when there is a request to give it. Without a URL the fetcher is
  // still created, with an empty request, so callers get an object on either path.
  auto fetcher = service && request ? service->fetcherWithRequest(*request)
                                    : VXTHTTPFetcher::fetcherWithRequest(request);
  // The fetcher gets its bearer header through the authentication object, which can refresh an
  // expiring access token before the request goes out.
  fetcher->setAuthorizer(authentication);
  fetcher->setRetryEnabled(true);
  fetcher->setMaxRetryInterval(kUserInfoMaxRetryInterval);
  const auto email = authentication->userEmail();
  fetcher->setComment(
      platform::format("VXTOAuth2 user info %@", email ? "for \"" + *email + "\"" : std::string()));
  return fetcher;
}

void VXTOAuth2SignIn::revokeTokenForVeltraAuthentication(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication) {
  revokeToken(authentication, veltraRevocationURL());
}

void VXTOAuth2SignIn::revokeToken(const std::shared_ptr<VXTOAuth2Authentication>& authentication,
                                  const std::optional<platform::Url>& revocationURL) {
  const auto refreshToken = authentication->refreshToken();
  // The server is contacted only for a refresh token issued by this provider. In the other cases
  // the tokens are just forgotten locally by the reset below.
  if (refreshToken && revocationURL && authentication->canAuthorize().value_or(false) &&
      authentication->serviceProvider() == kServiceProviderVeltra) {
    platform::UrlRequest request(*revocationURL);
    request.setValueForHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setValueForHeader("User-Agent", authentication->userAgent());
    const auto service = authentication->fetcherService();
    auto fetcher = service ? service->fetcherWithRequest(request)
                           : VXTHTTPFetcher::fetcherWithRequest(request);
    // The body holds its own copy of the token, so reset() can clear the authentication object
    // while this request is still running.
    const std::string body = "token=" + platform::Url::percentEncode(*refreshToken);
    fetcher->setPostData(Data(body.begin(), body.end()));
    fetcher->setComment(
        platform::format("VXTOAuth2 revoke token for %@", authentication->userEmail()));
    // No handler is passed, so the outcome of the revocation is not reported and the local tokens
    // are dropped without waiting for it.
    fetcher->beginFetchWithCompletionHandler(nullptr);
  }
  authentication->reset();
}

// Maps the URL-safe alphabet to the standard one and restores the padding that JWT segments leave
// out: "eyJhIjoxfQ" has 10 characters, gains "==" and decodes to {"a":1}. "+" and "/" are refused
// because they do not belong to the URL-safe alphabet.
std::optional<VXTOAuth2SignIn::Data> VXTOAuth2SignIn::decodeWebSafeBase64(const std::string& text) {
  std::string standard = text;
  for (char& c : standard) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
    else if (c == '+' || c == '/')
      return std::nullopt;
  }
  while (standard.size() % 4 != 0) standard += '=';
  return platform::base64Decode(standard);
}

// Creation

std::shared_ptr<VXTOAuth2SignIn> VXTOAuth2SignIn::create(
    std::shared_ptr<VXTOAuth2Authentication> authentication,
    std::optional<platform::Url> authorizationURL, WebRequestHandler webRequestHandler,
    FinishedHandler finishedHandler) {
  return std::make_shared<VXTOAuth2SignIn>(
      PassKey(), std::move(authentication), std::move(authorizationURL),
      std::move(webRequestHandler), std::move(finishedHandler));
}

VXTOAuth2SignIn::VXTOAuth2SignIn(PassKey, std::shared_ptr<VXTOAuth2Authentication> authentication,
                                 std::optional<platform::Url> authorizationURL,
                                 WebRequestHandler webRequestHandler,
                                 FinishedHandler finishedHandler)
    : authentication_(std::move(authentication)),
      authorizationURL_(std::move(authorizationURL)),
      webRequestHandler_(std::move(webRequestHandler)),
      finishedHandler_(std::move(finishedHandler)) {
  // The dot at the front of the suffix forces a match on a whole label. With a main domain of
  // example.com, accounts.example.com turns the e-mail lookup on, while badexample.com and
  // example.com itself do not. Both sides are lowercased because host names ignore case.
  if (authorizationURL_) {
    const std::string host = platform::asciiLowercased(authorizationURL_->host());
    const std::string suffix = "." + platform::asciiLowercased(mainDomain());
    shouldFetchVeltraUserEmail_ = host.size() > suffix.size() && host.ends_with(suffix);
  }
}

// The timer and the watch refer to this object weakly, so they never keep it alive; they still
// have to be stopped here so that they do not outlive the sign-in.
VXTOAuth2SignIn::~VXTOAuth2SignIn() {
  stopReachabilityCheck();
}

// The caller receives its own reference, so the fetcher stays valid even if the field is cleared
// right after the lock is released.
std::shared_ptr<VXTHTTPFetcher> VXTOAuth2SignIn::pendingFetcher() const {
  std::lock_guard lock(pendingMutex_);
  return pendingFetcher_;
}

void VXTOAuth2SignIn::setPendingFetcher(std::shared_ptr<VXTHTTPFetcher> fetcher) {
  std::lock_guard lock(pendingMutex_);
  pendingFetcher_ = std::move(fetcher);
}

std::optional<std::string> VXTOAuth2SignIn::classNativeRedirectURI() const {
  return nativeClientRedirectURI();
}

std::optional<platform::Url> VXTOAuth2SignIn::classUserInfoURL() const {
  return veltraUserInfoURL();
}

platform::UrlRequest VXTOAuth2SignIn::webRequestWithURL(const platform::Url& url,
                                                        const std::string& paramString) const {
  return mutableURLRequestWithURL(url, paramString);
}

// Starting

bool VXTOAuth2SignIn::startSigningIn() {
  // This must come first, because startWebRequest copies the scope into the URL.
  addScopeForVeltraUserInfo();
  return startWebRequest();
}

void VXTOAuth2SignIn::addScopeForVeltraUserInfo() {
  auto scope = authentication_->scope();
  if (!scope) return;
  const auto add = [&scope](bool wanted, const std::string& extra) {
    if (wanted && scope->find(extra) == std::string::npos) *scope += " " + extra;
  };
  add(shouldFetchVeltraUserEmail_, userInfoEmailScope());
  add(shouldFetchVeltraUserProfile_, userInfoProfileScope());
  authentication_->setScope(scope);
}

std::optional<VXTOAuth2FormFields> VXTOAuth2SignIn::parametersForWebRequest() const {
  const auto clientID = authentication_->clientID();
  const auto redirect = authentication_->redirectURI();
  // A missing redirect is accepted only when classNativeRedirectURI() is missing too, and
  // redirect_uri is then left out. When this returns none, startWebRequest opens the authorization
  // URL without parameters.
  if (!isNonEmpty(clientID) || !(isNonEmpty(redirect) || redirect == classNativeRedirectURI()))
    return std::nullopt;
  VXTOAuth2FormFields fields{{"response_type", "code"}, {"client_id", *clientID}};
  if (const auto scope = authentication_->scope(); isNonEmpty(scope)) fields["scope"] = *scope;
  if (redirect) fields["redirect_uri"] = *redirect;
  return fields;
}

bool VXTOAuth2SignIn::startWebRequest() {
  std::string paramString;
  if (auto fields = parametersForWebRequest()) {
    // Additional parameters are written last and therefore win: an entry named "scope" replaces
    // the one taken from the authentication object.
    for (const auto& [key, value] : additionalAuthorizationParameters_) (*fields)[key] = value;
    paramString = VXTOAuth2Authentication::encodedQueryParametersForDictionary(*fields);
  }
  std::optional<platform::UrlRequest> request;
  if (authorizationURL_) request = webRequestWithURL(*authorizationURL_, paramString);
  if (webRequestHandler_) webRequestHandler_(*this, request);
  startReachabilityCheck();
  return true;
}

// Events of the web view

bool VXTOAuth2SignIn::requestRedirectedToRequest(const platform::UrlRequest& request) {
  const auto redirect = authentication_->redirectURI();
  // The native redirect is never loaded as a page, so its reply is left to titleChanged.
  if (!redirect || redirect == classNativeRedirectURI()) return false;
  const auto redirectURL = platform::Url::parse(*redirect);
  const auto& url = request.url();
  bool isRedirect;
  if (!url.host().empty() && !url.path().empty())
    isRedirect =
        redirectURL && url.host() == redirectURL->host() && url.path() == redirectURL->path();
  else
    isRedirect = url.absoluteString() == *redirect;
  if (!isRedirect) return false;
  // A repeated redirect is still claimed as handled, but its code is not exchanged again, since an
  // authorization code is good for a single use.
  if (hasHandledCallback()) return true;
  // The reply's code or error ends up in the authentication object, which is where
  // authCodeObtained looks for it.
  authentication_->setKeysForResponseString(url.query().value_or(""));
  authCodeObtained();
  return true;
}

// In the out-of-band flow the reply stands in the page title, as the last word: "Success
// code=4/abc" gives the field code with the value "4/abc". A title without a space is ignored.
bool VXTOAuth2SignIn::titleChanged(const std::string& title) {
  const size_t space = title.rfind(' ');
  if (space == std::string::npos) return false;
  const auto fields =
      VXTOAuth2Authentication::dictionaryWithResponseString(title.substr(space + 1));
  const auto nonEmpty = [&fields](const char* key) {
    const auto it = fields->find(key);
    return it != fields->end() && !it->second.empty();
  };
  // Titles of ordinary pages, such as the login form, end here and the sign-in goes on.
  if (!nonEmpty("code") && !nonEmpty("error")) return false;
  if (hasHandledCallback()) return true;
  platform::Json dictionary = platform::Json::object();
  for (const auto& [key, value] : *fields) dictionary[key] = value;
  authentication_->setKeysForResponseDictionary(dictionary);
  authCodeObtained();
  return true;
}

bool VXTOAuth2SignIn::cookiesChanged(VXTCookieStorage& /*cookieStorage*/) {
  return false;
}

bool VXTOAuth2SignIn::loadFailedWithError(const platform::Error& error) {
  const auto failing = failingURLOf(error);
  // Only a failure of the authorization page itself ends the sign-in; other resources return
  // false. The query is left out of the comparison because startWebRequest appended parameters to
  // the loaded address.
  if (!failing || !authorizationURL_ || failing->host() != authorizationURL_->host() ||
      failing->path() != authorizationURL_->path())
    return false;
  // The window has to be closed before finishing, because finishing drops webRequestHandler_ and
  // nothing could then ask for the close.
  closeTheWindow();
  finishSignInWithError(error);
  return true;
}

// The window is already gone, so the web handler is not asked to close it; only the watch is
// stopped. If the outcome was delivered earlier, the finish call finds no handler and reports
// nothing.
void VXTOAuth2SignIn::windowWasClosed() {
  stopReachabilityCheck();
  finishSignInWithError(platform::Error(kVXTOAuth2ErrorDomain, kVXTOAuth2ErrorWindowClosed));
}

// Cancels silently: finishedHandler_ is released without being called. closeTheWindow needs
// webRequestHandler_, so it must run before the handlers are cleared.
void VXTOAuth2SignIn::cancelSigningIn() {
  if (const auto fetcher = pendingFetcher()) fetcher->stopFetching();
  setPendingFetcher(nullptr);
  authentication_->stopAuthorization();
  closeTheWindow();
  webRequestHandler_ = nullptr;
  finishedHandler_ = nullptr;
}

void VXTOAuth2SignIn::closeTheWindow() {
  stopReachabilityCheck();
  // An empty request is the signal to close the window.
  if (webRequestHandler_) webRequestHandler_(*this, std::nullopt);
}

// The code and the tokens

void VXTOAuth2SignIn::authCodeObtained() {
  // Set before the window is closed, because closing may make the web view report more events, and
  // those must find the reply already handled.
  hasHandledCallback_ = true;
  // A sign-in without a web handler may not have gone through startSigningIn, so the scope is
  // widened here instead.
  if (webRequestHandler_)
    closeTheWindow();
  else
    addScopeForVeltraUserInfo();

  std::optional<platform::Error> error;
  if (isNonEmpty(authentication_->code())) {
    // The handler holds a strong reference, which keeps this sign-in alive until the token
    // exchange ends even if its owner lets go.
    auto fetcher = authentication_->beginTokenFetch(
        [self = shared_from_this()](
            VXTOAuth2Authentication&, const std::shared_ptr<VXTHTTPFetcher>&,
            const std::optional<platform::Error>& fetchError) { self->authFinished(fetchError); });
    // Without a fetcher the handler above never runs, so the failure must be reported from here or
    // the sign-in would never finish.
    if (!fetcher) error = platform::Error(kVXTHTTPFetcherStatusDomain, -1);
    setPendingFetcher(std::move(fetcher));
    // This goes out without waiting for the exchange to succeed, so observers cannot count on an
    // access token yet.
    platform::NotificationCenter::defaultCenter().post(kVXTOAuth2UserSignedInNotification, this);
  } else {
    platform::Error::UserInfo userInfo;
    // The server's own reason, for example "access_denied", is passed on in the error's user info.
    if (const auto text = authentication_->errorString(); isNonEmpty(text))
      userInfo[kVXTOAuth2ErrorMessageKey] = *text;
    error = platform::Error(kVXTOAuth2ErrorDomain, kVXTOAuth2ErrorAuthorizationFailed,
                            std::move(userInfo));
  }
  if (error) finishSignInWithError(error);
}

void VXTOAuth2SignIn::authFinished(const std::optional<platform::Error>& error) {
  setPendingFetcher(nullptr);
  // Identity is looked up only after a successful exchange with this provider. Everything else,
  // including a failed exchange, finishes at once.
  if (!error && (shouldFetchVeltraUserEmail_ || shouldFetchVeltraUserProfile_) &&
      authentication_->serviceProvider() == kServiceProviderVeltra) {
    fetchVeltraUserInfo();
    return;
  }
  finishSignInWithError(error);
}

void VXTOAuth2SignIn::fetchVeltraUserInfo() {
  // When only the e-mail is wanted, the ID token may already answer and save a request. It is a
  // JWT, three parts joined by dots with the claims in the middle one, so "h.p.s" is split into
  // "h", "p" and "s". A missing token gives a single empty part and falls through to the fetch.
  if (!shouldFetchVeltraUserProfile_) {
    const std::string idToken = authentication_->parameterString("id_token").value_or("");
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot; (dot = idToken.find('.', start)) != std::string::npos; start = dot + 1)
      parts.push_back(idToken.substr(start, dot - start));
    parts.push_back(idToken.substr(start));
    if (parts.size() == 3 && !parts[1].empty()) {
      if (const auto claims = decodeWebSafeBase64(parts[1]); claims && !claims->empty()) {
        updateVeltraUserInfoWithData(*claims);
        // Both values are needed to stop here; claims that lack either one lead to the user-info
        // fetch, which updates them again.
        if (isNonEmpty(authentication_->userID()) && isNonEmpty(authentication_->userEmail())) {
          finishSignInWithError(std::nullopt);
          return;
        }
      }
    }
  }
  auto fetcher = userInfoFetcherWithAuth(authentication_, classUserInfoURL());
  setPendingFetcher(fetcher);
  authentication_->notifyFetchIsRunning(true, fetcher, kVXTOAuth2FetchTypeUserInfo);
  // The fetcher owns its handler, so a strong reference from the handler back to the fetcher would
  // form a cycle. The sign-in itself is held strongly, so it lives until the reply is processed.
  std::weak_ptr<VXTHTTPFetcher> weakFetcher = fetcher;
  fetcher->beginFetchWithCompletionHandler(
      [self = shared_from_this(), weakFetcher](const std::optional<Data>& data,
                                               const std::optional<platform::Error>& error) {
        self->infoFetcherFinished(weakFetcher.lock(), data, error);
      });
}

void VXTOAuth2SignIn::infoFetcherFinished(const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                                          const std::optional<Data>& data,
                                          const std::optional<platform::Error>& error) {
  authentication_->notifyFetchIsRunning(false, fetcher, std::nullopt);
  setPendingFetcher(nullptr);
  if (!error && data) updateVeltraUserInfoWithData(*data);
  // A failed lookup is reported as the sign-in's error, although the tokens obtained before it
  // remain in the authentication object.
  finishSignInWithError(error);
}

void VXTOAuth2SignIn::updateVeltraUserInfoWithData(std::span<const uint8_t> data) {
  const auto json = platform::parseJson(std::string(data.begin(), data.end()));
  // Anything but a JSON object leaves the profile and the stored user values untouched.
  if (!json || !json->is_object()) return;
  userProfile_ = *json;
  const auto text = [&json](const char* key) -> std::optional<std::string> {
    const auto it = json->find(key);
    return it != json->end() && it->is_string() ? std::optional(it->get<std::string>())
                                                : std::nullopt;
  };
  // A claim that is absent or not a string is passed on as none, so values from an earlier reply
  // are not mixed with this one.
  authentication_->setUserID(text("sub"));
  authentication_->setUserEmail(text("email"));
  const auto verified = json->find("email_verified");
  // The whole "&&" expression is the condition, so a missing claim gives "0". booleanOf lets both
  // true and "true" count as verified.
  authentication_->setUserEmailIsVerified(verified != json->end() && booleanOf(*verified) ? "1"
                                                                                          : "0");
}

void VXTOAuth2SignIn::finishSignInWithError(const std::optional<platform::Error>& error) {
  invokeFinalCallbackWithError(error);
}

void VXTOAuth2SignIn::invokeFinalCallbackWithError(const std::optional<platform::Error>& error) {
  // Called at most once: the handlers are let go afterwards.
  const auto finished = std::move(finishedHandler_);
  // Both fields are emptied before the call, so a handler that causes another event, such as
  // windowWasClosed, cannot be entered a second time. The explicit null is needed because a
  // moved-from std::function has an unspecified value.
  finishedHandler_ = nullptr;
  webRequestHandler_ = nullptr;
  if (finished) finished(*this, authentication_, error);
}

// Reachability of the authorisation host

void VXTOAuth2SignIn::startReachabilityCheck() {
  // An interval of zero or less turns the watch off, and an existing reachability_ means that it
  // is already running.
  if (networkLossTimeoutInterval_ <= 0 || reachability_ || !authorizationURL_) return;
  auto reachability =
      platform::NetworkReachability::withHostName(authorizationURL_->host(), routingSource_);
  if (!reachability) return;
  std::weak_ptr<VXTOAuth2SignIn> weakSelf = weak_from_this();
  if (!reachability->schedule([weakSelf](uint32_t flags) {
        if (const auto self = weakSelf.lock()) self->reachabilityChanged(flags);
      }))
    return;
  // Stored only after scheduling has succeeded, so a non-null reachability_ stands for a running
  // watch.
  reachability_ = std::move(reachability);
}

// May be called repeatedly: closing the window, a user closing it and the destructor can all come
// here for the same sign-in.
void VXTOAuth2SignIn::stopReachabilityCheck() {
  networkLossTimer_.cancel();
  networkLossTimer_ = platform::TaskHandle();
  if (reachability_) reachability_->unschedule();
  reachability_.reset();
}

void VXTOAuth2SignIn::reachabilityChanged(uint32_t flags) {
  // A host that needs a connection set up first counts as unreachable, even when the reachable
  // flag is present.
  const bool reachable = (flags & platform::kReachabilityReachable) != 0 &&
                         (flags & platform::kReachabilityConnectionRequired) == 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  if (reachable) {
    networkLossTimer_.cancel();
    networkLossTimer_ = platform::TaskHandle();
    // The found notification is posted only after a lost one, so an interruption shorter than the
    // timeout stays unnoticed by observers.
    if (hasNotifiedNetworkLoss_) {
      hasNotifiedNetworkLoss_ = false;
      center.post(kVXTOAuthNetworkFoundNotification, this);
    }
    return;
  }
  // Further loss reports do not restart a running countdown, so the timeout is measured from the
  // first one. Once the loss has been announced, no new timer starts until the host is reachable
  // again.
  if (networkLossTimer_.isPending() || networkLossTimeoutInterval_ <= 0 || hasNotifiedNetworkLoss_)
    return;
  std::weak_ptr<VXTOAuth2SignIn> weakSelf = weak_from_this();
  networkLossTimer_ =
      platform::RunLoop::current().postAfter(networkLossTimeoutInterval_, [weakSelf] {
        if (const auto self = weakSelf.lock()) self->networkLossTimerFired();
      });
}

void VXTOAuth2SignIn::networkLossTimerFired() {
  networkLossTimer_ = platform::TaskHandle();
  if (hasNotifiedNetworkLoss_) return;
  // Stays set until reachabilityChanged sees the host again, which limits each outage to one
  // notification.
  hasNotifiedNetworkLoss_ = true;
  platform::NotificationCenter::defaultCenter().post(kVXTOAuthNetworkLostNotification, this);
}
