/*
 * Holds one OAuth 2 authorization: client settings, the tokens and reply fields kept in one JSON
 * object, and the expiry worked out from them. Authorizing a request with a callback first checks
 * whether the access token must be renewed. If so, the request waits in a queue while a single
 * token fetch posts the refresh token, code or assertion, merges the reply into the JSON object,
 * posts notifications and then works through the queue. Otherwise the bearer header is set at
 * once. mutex_ guards the fields; queueMutex_ guards the queue and the running fetch, and is taken
 * first where both are held.
 */
#include "oauth2/VXTOAuth2Authentication.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "internal/VXTOAuth2Support.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Text.h"
#include "platform/core/Utf8.h"

using vxt_oauth2::isNonEmpty;

namespace {

// These strings are the keys of parameters_, and so also the names read from server replies and
// written to the persistence string. Changing one makes previously saved strings unreadable under
// the new name.
constexpr const char* kAccessTokenKey = "access_token";
constexpr const char* kRefreshTokenKey = "refresh_token";
constexpr const char* kCodeKey = "code";
constexpr const char* kAssertionKey = "assertion";
constexpr const char* kRefreshScopeKey = "refreshScope";
constexpr const char* kErrorKey = "error";
constexpr const char* kTokenTypeKey = "token_type";
constexpr const char* kScopeKey = "scope";
constexpr const char* kExpiresInKey = "expires_in";
constexpr const char* kServiceProviderKey = "serviceProvider";
constexpr const char* kUserIDKey = "userID";
constexpr const char* kEmailKey = "email";
constexpr const char* kEmailVerifiedKey = "isVerified";

// Used twice by beginTokenFetch: as the grant_type form value and as the key that selects extra
// fields from additionalGrantTypeRequestParameters_. Callers who add fields for assertion fetches
// must use exactly this text as the map key.
constexpr const char* kJWTBearerGrantType = "http://oauth.net/grant_type/jwt/1.0/bearer";
constexpr double kTokenFetchMaxRetryInterval = 15.0;
constexpr const char* kRedacted = "(redacted)";

std::string textOf(std::span<const uint8_t> data) {
  return std::string(data.begin(), data.end());
}

// The leading integer of the text, as a number reads from a string: blanks, a sign, digits.
long long leadingInteger(const std::string& text) {
  // Text after the digits is ignored, so "3600s" gives 3600, and text with no leading digits gives
  // 0, which updateExpirationDate treats as no expiry. Values out of range clamp to the limits of
  // long long.
  return std::strtoll(text.c_str(), nullptr, 10);
}

bool contentTypeIsJSON(const VXTHTTPFetcher& fetcher) {
  const auto headers = fetcher.responseHeaders();
  const auto type = headers ? headers->value("Content-Type") : std::nullopt;
  // A prefix test, so "application/json; charset=utf-8" also matches. The comparison is
  // case-sensitive, and a missing header counts as not JSON, which sends a successful reply to the
  // form parser.
  return type && type->starts_with("application/json");
}

}  // namespace

// Creation

std::shared_ptr<VXTOAuth2Authentication> VXTOAuth2Authentication::create() {
  // Instances must be owned by a shared_ptr, because the callbacks and the token fetch call
  // shared_from_this(). The PassKey argument steers construction through here.
  return std::make_shared<VXTOAuth2Authentication>(PassKey());
}

std::shared_ptr<VXTOAuth2Authentication> VXTOAuth2Authentication::authenticationWithServiceProvider(
    std::optional<std::string> serviceProvider, std::optional<platform::Url> tokenURL,
    std::optional<std::string> redirectURI, std::optional<std::string> clientID,
    std::optional<std::string> clientSecret) {
  auto authentication = create();
  authentication->setServiceProvider(std::move(serviceProvider));
  authentication->setTokenURL(std::move(tokenURL));
  authentication->setRedirectURI(std::move(redirectURI));
  authentication->setClientID(std::move(clientID));
  authentication->setClientSecret(std::move(clientSecret));
  return authentication;
}

VXTOAuth2Authentication::VXTOAuth2Authentication(PassKey) {}

VXTOAuth2Authentication::~VXTOAuth2Authentication() = default;

// Form encoding

std::optional<std::string> VXTOAuth2Authentication::encodedOAuthValueForString(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return platform::Url::percentEncode(*text);
}

// Decodes one form key or value, but returns the raw text when decoding fails or yields bytes that
// are not UTF-8. For example "%41" becomes "A", while "%FF" comes back unchanged because a lone
// 0xFF byte is not valid UTF-8.
std::string VXTOAuth2Authentication::unencodedOAuthParameterForString(const std::string& text) {
  const auto decoded = platform::Url::percentDecode(text);
  if (!decoded || !platform::isValidUtf8(*decoded)) return text;
  return *decoded;
}

std::string VXTOAuth2Authentication::encodedQueryParametersForDictionary(
    const VXTOAuth2FormFields& fields) {
  // Sorts pointers to the caller's pairs, which avoids copying them; they stay valid because
  // fields outlives this call. Keys are ordered without regard to ASCII case, so the output is
  // repeatable: b=2 and A=1 give "A=1&b=2".
  std::vector<const VXTOAuth2FormFields::value_type*> pairs;
  for (const auto& pair : fields) pairs.push_back(&pair);
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto* a, const auto* b) {
    return platform::asciiLowercased(a->first) < platform::asciiLowercased(b->first);
  });
  std::string text;
  for (const auto* pair : pairs) {
    if (!text.empty()) text += '&';
    text += platform::Url::percentEncode(pair->first) + '=' +
            platform::Url::percentEncode(pair->second);
  }
  return text;
}

std::optional<VXTOAuth2FormFields> VXTOAuth2Authentication::dictionaryWithResponseString(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  VXTOAuth2FormFields fields;
  size_t start = 0;
  // The bound is inclusive so that empty text and a trailing '&' end cleanly, since empty pieces
  // are skipped. With "a=1&b" (size 5), the first piece ends at 3 and start becomes 4; the second
  // ends at 5, and start becomes 6 and stops the loop. The result is a="1" and b="".
  while (start <= text->size()) {
    const size_t end = std::min(text->find('&', start), text->size());
    const std::string_view piece(text->data() + start, end - start);
    if (!piece.empty()) {
      const size_t equals = piece.find('=');
      // Splits at the first '=' only, so later ones stay in the value: "k=x=y" gives k="x=y". With
      // no '=' present, substr takes the whole piece as the key.
      const std::string key(piece.substr(0, equals));
      const std::string value(equals == std::string_view::npos ? "" : piece.substr(equals + 1));
      // Decoding comes after splitting, so an encoded '&' or '=' inside a value cannot break the
      // pairs apart. When a key repeats, the last value wins.
      fields[unencodedOAuthParameterForString(key)] = unencodedOAuthParameterForString(value);
    }
    start = end + 1;
  }
  return fields;
}

std::optional<VXTOAuth2FormFields> VXTOAuth2Authentication::dictionaryWithResponseData(
    std::span<const uint8_t> data) {
  return dictionaryWithResponseString(textOf(data));
}

std::optional<platform::Json> VXTOAuth2Authentication::dictionaryWithJSONData(
    std::span<const uint8_t> data) {
  return platform::parseJson(textOf(data));
}

std::string VXTOAuth2Authentication::scopeWithStrings(const std::vector<std::string>& scopes) {
  std::string joined;
  for (const auto& scope : scopes) {
    if (!joined.empty()) joined += ' ';
    joined += scope;
  }
  return joined;
}

// Fields

std::optional<std::string> VXTOAuth2Authentication::clientID() const {
  // The getters return copies made while mutex_ is held, so a caller never keeps a reference to a
  // field that another thread may replace. Two getter calls in a row are still two separate
  // snapshots.
  std::lock_guard lock(mutex_);
  return clientID_;
}

void VXTOAuth2Authentication::setClientID(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  clientID_ = std::move(value);
}

std::optional<std::string> VXTOAuth2Authentication::clientSecret() const {
  std::lock_guard lock(mutex_);
  return clientSecret_;
}

void VXTOAuth2Authentication::setClientSecret(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  clientSecret_ = std::move(value);
}

std::optional<std::string> VXTOAuth2Authentication::redirectURI() const {
  std::lock_guard lock(mutex_);
  return redirectURI_;
}

void VXTOAuth2Authentication::setRedirectURI(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  redirectURI_ = std::move(value);
}

std::optional<platform::Url> VXTOAuth2Authentication::tokenURL() const {
  std::lock_guard lock(mutex_);
  return tokenURL_;
}

void VXTOAuth2Authentication::setTokenURL(std::optional<platform::Url> value) {
  std::lock_guard lock(mutex_);
  tokenURL_ = std::move(value);
}

platform::Json VXTOAuth2Authentication::parameters() const {
  std::lock_guard lock(mutex_);
  return parameters_;
}

std::optional<std::string> VXTOAuth2Authentication::parameterString(const std::string& key) const {
  return stringValue(key);
}

void VXTOAuth2Authentication::setParameter(const std::string& key,
                                           std::optional<std::string> value) {
  setStringValue(key, std::move(value));
}

// Reads any parameter as text. An absent key and a stored JSON null both give nullopt, and a value
// that is not a string is returned as its JSON text, so a reply with a boolean true reads as
// "true".
std::optional<std::string> VXTOAuth2Authentication::stringValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = parameters_.find(key);
  if (it == parameters_.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// Passing nullopt removes the key rather than storing null, so the key also disappears from
// parameters(). The named setters below all go through here.
void VXTOAuth2Authentication::setStringValue(const std::string& key,
                                             std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  if (value)
    parameters_[key] = std::move(*value);
  else
    parameters_.erase(key);
}

std::optional<std::string> VXTOAuth2Authentication::accessToken() const {
  return stringValue(kAccessTokenKey);
}
void VXTOAuth2Authentication::setAccessToken(std::optional<std::string> value) {
  setStringValue(kAccessTokenKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::refreshToken() const {
  return stringValue(kRefreshTokenKey);
}
void VXTOAuth2Authentication::setRefreshToken(std::optional<std::string> value) {
  setStringValue(kRefreshTokenKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::code() const {
  return stringValue(kCodeKey);
}
void VXTOAuth2Authentication::setCode(std::optional<std::string> value) {
  setStringValue(kCodeKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::assertion() const {
  return stringValue(kAssertionKey);
}
void VXTOAuth2Authentication::setAssertion(std::optional<std::string> value) {
  setStringValue(kAssertionKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::refreshScope() const {
  return stringValue(kRefreshScopeKey);
}
void VXTOAuth2Authentication::setRefreshScope(std::optional<std::string> value) {
  setStringValue(kRefreshScopeKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::errorString() const {
  return stringValue(kErrorKey);
}
void VXTOAuth2Authentication::setErrorString(std::optional<std::string> value) {
  setStringValue(kErrorKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::tokenType() const {
  return stringValue(kTokenTypeKey);
}
void VXTOAuth2Authentication::setTokenType(std::optional<std::string> value) {
  setStringValue(kTokenTypeKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::scope() const {
  return stringValue(kScopeKey);
}
void VXTOAuth2Authentication::setScope(std::optional<std::string> value) {
  setStringValue(kScopeKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::serviceProvider() const {
  return stringValue(kServiceProviderKey);
}
void VXTOAuth2Authentication::setServiceProvider(std::optional<std::string> value) {
  setStringValue(kServiceProviderKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::userID() const {
  return stringValue(kUserIDKey);
}
void VXTOAuth2Authentication::setUserID(std::optional<std::string> value) {
  setStringValue(kUserIDKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::userEmail() const {
  return stringValue(kEmailKey);
}
void VXTOAuth2Authentication::setUserEmail(std::optional<std::string> value) {
  setStringValue(kEmailKey, std::move(value));
}
std::optional<std::string> VXTOAuth2Authentication::userEmailIsVerified() const {
  return stringValue(kEmailVerifiedKey);
}
void VXTOAuth2Authentication::setUserEmailIsVerified(std::optional<std::string> value) {
  setStringValue(kEmailVerifiedKey, std::move(value));
}

// Servers send the lifetime as a number or as text, so both are accepted: 3600 and "3600" give
// 3600, and 3599.9 is cut to 3599. Null and other JSON types count as no lifetime.
std::optional<long long> VXTOAuth2Authentication::expiresIn() const {
  std::lock_guard lock(mutex_);
  const auto it = parameters_.find(kExpiresInKey);
  if (it == parameters_.end()) return std::nullopt;
  if (it->is_string()) return leadingInteger(it->get<std::string>());
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number()) return static_cast<long long>(it->get<double>());
  return std::nullopt;
}

// Stores the lifetime and then recomputes the expiry from the current time, so passing nullopt
// also clears expirationDate_. The inner scope releases mutex_ first, because updateExpirationDate
// locks it again through expiresIn and setExpirationDate.
void VXTOAuth2Authentication::setExpiresIn(std::optional<long long> seconds) {
  {
    std::lock_guard lock(mutex_);
    if (seconds)
      parameters_[kExpiresInKey] = *seconds;
    else
      parameters_.erase(kExpiresInKey);
  }
  updateExpirationDate();
}

// Turns the relative lifetime into an absolute time counted from this call: with the clock at 1000
// and a lifetime of 3600, the expiry is 4600. It replaces whatever date was set before, including
// one given directly to setExpirationDate.
void VXTOAuth2Authentication::updateExpirationDate() {
  const auto lifetime = expiresIn();
  // A lifetime that is not positive gives no expiry, as a missing one does.
  const auto date = lifetime && *lifetime > 0
                        ? std::optional(platform::Clock::shared()->now() + double(*lifetime))
                        : std::nullopt;
  setExpirationDate(date);
}

std::optional<double> VXTOAuth2Authentication::expirationDate() const {
  std::lock_guard lock(mutex_);
  return expirationDate_;
}

void VXTOAuth2Authentication::setExpirationDate(std::optional<double> date) {
  std::lock_guard lock(mutex_);
  expirationDate_ = date;
}

std::optional<std::string> VXTOAuth2Authentication::authorizationTokenKey() const {
  std::lock_guard lock(mutex_);
  return authorizationTokenKey_;
}

void VXTOAuth2Authentication::setAuthorizationTokenKey(std::optional<std::string> key) {
  std::lock_guard lock(mutex_);
  authorizationTokenKey_ = std::move(key);
}

// Picks the token that goes into the Authorization header. When a key is set, the value of that
// parameter is sent instead of the access token, with no fallback to the access token if it is
// missing.
std::optional<std::string> VXTOAuth2Authentication::authorizationToken() const {
  const auto key = authorizationTokenKey();
  return key ? stringValue(*key) : accessToken();
}

VXTOAuth2FormFields VXTOAuth2Authentication::additionalTokenRequestParameters() const {
  std::lock_guard lock(mutex_);
  return additionalTokenRequestParameters_;
}

void VXTOAuth2Authentication::setAdditionalTokenRequestParameters(VXTOAuth2FormFields fields) {
  std::lock_guard lock(mutex_);
  additionalTokenRequestParameters_ = std::move(fields);
}

std::map<std::string, VXTOAuth2FormFields>
VXTOAuth2Authentication::additionalGrantTypeRequestParameters() const {
  std::lock_guard lock(mutex_);
  return additionalGrantTypeRequestParameters_;
}

void VXTOAuth2Authentication::setAdditionalGrantTypeRequestParameters(
    std::map<std::string, VXTOAuth2FormFields> fields) {
  std::lock_guard lock(mutex_);
  additionalGrantTypeRequestParameters_ = std::move(fields);
}

std::shared_ptr<VXTHTTPFetcher> VXTOAuth2Authentication::refreshFetcher() const {
  std::lock_guard lock(queueMutex_);
  return refreshFetcher_;
}

std::shared_ptr<VXTHTTPFetcherServiceProtocol> VXTOAuth2Authentication::fetcherService() const {
  std::lock_guard lock(mutex_);
  // The service is held weakly, so this gives null once its owner has released it. beginTokenFetch
  // then creates a fetcher directly, and callbacks are delivered without a delegate queue.
  return fetcherService_.lock();
}

void VXTOAuth2Authentication::setFetcherService(
    const std::weak_ptr<VXTHTTPFetcherServiceProtocol>& service) {
  std::lock_guard lock(mutex_);
  fetcherService_ = service;
}

std::optional<bool> VXTOAuth2Authentication::shouldAuthorizeAllRequests() const {
  std::lock_guard lock(mutex_);
  return shouldAuthorizeAllRequests_;
}

void VXTOAuth2Authentication::setShouldAuthorizeAllRequests(bool value) {
  std::lock_guard lock(mutex_);
  shouldAuthorizeAllRequests_ = value;
}

std::any VXTOAuth2Authentication::userData() const {
  std::lock_guard lock(mutex_);
  return userData_;
}

void VXTOAuth2Authentication::setUserData(std::any value) {
  std::lock_guard lock(mutex_);
  userData_ = std::move(value);
}

void VXTOAuth2Authentication::setProperty(const std::string& key, std::any value) {
  std::lock_guard lock(mutex_);
  // An empty std::any removes the entry, which matches propertyForKey returning an empty any for
  // an unknown key.
  if (value.has_value())
    properties_[key] = std::move(value);
  else
    properties_.erase(key);
}

std::any VXTOAuth2Authentication::propertyForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = properties_.find(key);
  return it == properties_.end() ? std::any() : it->second;
}

// Authorization

void VXTOAuth2Authentication::authorizeRequest(const std::shared_ptr<platform::UrlRequest>& request,
                                               DidFinish didFinish) {
  authorizeRequestArgs(VXTOAuth2AuthorizationArgs::argsWithRequest(
      request, std::move(didFinish), nullptr, platform::CallerContext::current()));
}

// The result is true whatever happens; success or failure is reported only through the handler.
bool VXTOAuth2Authentication::authorizeRequestWithCompletionHandler(
    const std::shared_ptr<platform::UrlRequest>& request, CompletionHandler handler) {
  authorizeRequestArgs(VXTOAuth2AuthorizationArgs::argsWithRequest(
      request, nullptr, std::move(handler), platform::CallerContext::current()));
  return true;
}

// Authorizes at once with the token already held and never starts a refresh or queues. With no
// callback to deliver, no caller context is captured, and the result tells whether the header was
// set.
bool VXTOAuth2Authentication::authorizeRequest(
    const std::shared_ptr<platform::UrlRequest>& request) {
  return authorizeRequestImmediateArgs(
      VXTOAuth2AuthorizationArgs::argsWithRequest(request, nullptr, nullptr, std::nullopt));
}

bool VXTOAuth2Authentication::authorizeRequestArgs(const ArgsPtr& args) {
  {
    std::lock_guard lock(queueMutex_);
    // The check and the start of the fetch happen under one hold of queueMutex_, so concurrent
    // callers share a single token fetch. The first caller that needs a new token starts it, and
    // the others find refreshFetcher_ set and only join the queue.
    if (shouldRefreshAccessToken()) {
      if (!refreshFetcher_) {
        refreshFetcher_ = beginTokenFetch([](VXTOAuth2Authentication& authentication,
                                             const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                                             const std::optional<platform::Error>& error) {
          authentication.finishedRefresh(fetcher, error);
        });
      }
      if (refreshFetcher_) {
        // True here means the request was accepted for later, not that it is authorized.
        // finishedRefresh completes it.
        authorizationQueue_.push_back(args);
        return true;
      }
    }
  }
  // Reached when no refresh is due, or when beginTokenFetch found nothing to exchange and returned
  // null. queueMutex_ has been released by this point.
  return authorizeRequestImmediateArgs(args);
}

// The token goes only to https and file URLs unless shouldAuthorizeAllRequests is set to true;
// unset counts as false. With that flag on, even a null request is accepted, which is why
// authorizeRequestImmediateArgs checks the pointer before using it.
bool VXTOAuth2Authentication::isAuthorizableRequest(const platform::UrlRequest* request) const {
  if (shouldAuthorizeAllRequests().value_or(false)) return true;
  if (!request) return false;
  const auto& scheme = request->url().scheme();
  return platform::equalsIgnoringAsciiCase(scheme, "https") ||
         platform::equalsIgnoringAsciiCase(scheme, "file");
}

// Finishes one request with the token held now: it sets the header or records an error, then hands
// over any callback. Both direct calls and the queue drained by finishedRefresh end here.
bool VXTOAuth2Authentication::authorizeRequestImmediateArgs(const ArgsPtr& args) {
  const auto request = args->request();
  const bool authorizable = isAuthorizableRequest(request.get());
  const auto token = authorizationToken();
  if (authorizable && isNonEmpty(token)) {
    if (request) request->setValueForHeader("Authorization", "Bearer " + *token);
    // A usable token overrides an error that finishedRefresh put on these arguments. This matters
    // when authorizationTokenKey names a different parameter that still has a value although the
    // access token is missing.
    args->setError(std::nullopt);
  } else if (!args->error()) {
    // Runs only when no error is recorded yet, so the error from a failed refresh reaches the
    // caller instead of this general one. The code separates a URL that may not carry the token
    // from a missing token.
    platform::Error::UserInfo userInfo;
    if (request) userInfo[kVXTOAuth2ErrorRequestKey] = request;
    args->setError(platform::Error(
        kVXTOAuth2ErrorDomain,
        authorizable ? kVXTOAuth2ErrorAuthorizationFailed : kVXTOAuth2ErrorUnauthorizableRequest,
        std::move(userInfo)));
  }

  if (args->hasCallback()) {
    const auto service = fetcherService();
    // The callback is routed using the context captured when the request was submitted and the
    // service's delegate queue, if there is one. The lambda holds shared references, so this
    // object and the arguments live until the callback has run.
    platform::CallerContext::answer(
        args->thread(), service ? service->delegateQueue() : nullptr,
        [self = shared_from_this(), args] { self->invokeCallbackArgs(args); });
  }
  return !args->error();
}

void VXTOAuth2Authentication::invokeCallbackArgs(const ArgsPtr& args) {
  const auto error = args->error();
  if (const auto didFinish = args->didFinish()) didFinish(*this, args->request(), error);
  if (const auto handler = args->completionHandler()) handler(error);
}

// Runs at the end of a token fetch, after tokenFetcherFinished has stored the reply, so
// accessToken() already shows the new token. It announces the outcome and then completes the
// requests that waited.
void VXTOAuth2Authentication::finishedRefresh(const std::shared_ptr<VXTHTTPFetcher>& /*fetcher*/,
                                              const std::optional<platform::Error>& error) {
  std::deque<ArgsPtr> waiting;
  {
    std::lock_guard lock(queueMutex_);
    // Clearing the fetcher and taking the whole queue in one locked step means a request arriving
    // afterwards can start a new refresh instead of joining a finished one. Observers and waiting
    // requests are then served without queueMutex_ held by this method.
    refreshFetcher_.reset();
    waiting.swap(authorizationQueue_);
  }

  const bool hasAccessToken = isNonEmpty(accessToken());
  auto& center = platform::NotificationCenter::defaultCenter();
  if (hasAccessToken && !error) {
    center.post(kVXTOAuth2AccessTokenRefreshedNotification, this);
  } else {
    platform::Notification::UserInfo userInfo;
    if (error) {
      userInfo[kVXTOAuth2ErrorObjectKey] = *error;
      // The JSON body was attached by tokenFetcherFinished. For a status 400 reply whose message
      // entry is a string, that text is copied to the top level so observers need not search the
      // JSON.
      const auto* json = error->userInfoValue<platform::Json>(kVXTOAuth2ErrorJSONKey);
      if (error->code() == 400 && json && json->is_object()) {
        const auto it = json->find(kVXTOAuth2ErrorMessageKey);
        if (it != json->end() && it->is_string())
          userInfo[kVXTOAuth2ErrorMessageKey] = it->get<std::string>();
      }
    }
    center.post(kVXTOAuth2AccessTokenRefreshFailedNotification, this, std::move(userInfo));
  }

  for (const auto& args : waiting) {
    // The fetch error is recorded only when no access token is held. If the refresh failed but an
    // old token remains, the waiting requests still go out with that token. If the fetch gave
    // neither token nor error, error is empty here and authorizeRequestImmediateArgs supplies one
    // when it finds nothing to send.
    if (!hasAccessToken && !args->error()) args->setError(error);
    authorizeRequestImmediateArgs(args);
  }
}

bool VXTOAuth2Authentication::isAuthorizingRequest(
    const std::shared_ptr<platform::UrlRequest>& request) const {
  std::lock_guard lock(queueMutex_);
  // Requests are matched by pointer, not by content, and only those waiting for a refresh are
  // found. A request authorized immediately never appears in the queue.
  return std::any_of(authorizationQueue_.begin(), authorizationQueue_.end(),
                     [&](const ArgsPtr& args) { return args->request() == request; });
}

bool VXTOAuth2Authentication::isAuthorizedRequest(const platform::UrlRequest& request) const {
  return isNonEmpty(request.valueForHeader("Authorization"));
}

// Drops the waiting requests and ends the running token fetch. The callbacks of the dropped
// requests are not called from here.
void VXTOAuth2Authentication::stopAuthorization() {
  std::shared_ptr<VXTHTTPFetcher> fetcher;
  {
    std::lock_guard lock(queueMutex_);
    authorizationQueue_.clear();
    // The move leaves refreshFetcher_ null, so the next request that needs a token can start a
    // fresh fetch.
    fetcher = std::move(refreshFetcher_);
  }
  if (fetcher) fetcher->stopFetching();
}

void VXTOAuth2Authentication::stopAuthorizationForRequest(
    const std::shared_ptr<platform::UrlRequest>& request) {
  std::lock_guard lock(queueMutex_);
  const auto it = std::find_if(authorizationQueue_.begin(), authorizationQueue_.end(),
                               [&](const ArgsPtr& args) { return args->request() == request; });
  if (it != authorizationQueue_.end()) authorizationQueue_.erase(it);
  if (authorizationQueue_.empty()) stopAuthorization();
}

// Tells whether a token is held, without looking at expiry. A refresh token is preferred, since it
// can obtain a new access token; a code or assertion not yet exchanged does not count.
std::optional<bool> VXTOAuth2Authentication::canAuthorize() const {
  const auto refresh = refreshToken();
  return isNonEmpty(refresh ? refresh : authorizationToken());
}

// Without anything to exchange the answer is false, so an access token is then used even past its
// expiry. Otherwise a refresh is due when there is no access token, when the expiry is unknown, or
// when less than kRefreshMargin remains.
bool VXTOAuth2Authentication::shouldRefreshAccessToken() const {
  const bool canExchange =
      isNonEmpty(refreshToken()) || isNonEmpty(assertion()) || isNonEmpty(code());
  if (!canExchange) return false;
  if (!isNonEmpty(accessToken())) return true;
  const auto expiry = expirationDate();
  return !expiry || *expiry - platform::Clock::shared()->now() < kRefreshMargin;
}

// Discards the access token, its lifetime and the last error so that the next request with a
// callback triggers a refresh. Without a refresh token it changes nothing and returns false,
// because the access token could not be replaced that way.
std::optional<bool> VXTOAuth2Authentication::primeForRefresh() {
  if (!isNonEmpty(refreshToken())) return false;
  setAccessToken(std::nullopt);
  setExpiresIn(std::nullopt);
  setErrorString(std::nullopt);
  return true;
}

// With no fetch running there is nothing to wait for, so the result is true at once. The wait uses
// its own reference to the fetcher and does not hold queueMutex_, which finishedRefresh needs.
bool VXTOAuth2Authentication::waitForCompletionWithTimeout(double seconds) {
  const auto fetcher = refreshFetcher();
  return !fetcher || fetcher->waitForCompletionWithTimeout(seconds);
}

std::string VXTOAuth2Authentication::userAgent() const {
  const auto& bundle = platform::Bundle::main();
  std::string agent = "vxt-oauth2";
  if (const auto identifier = bundle.bundleIdentifier(); isNonEmpty(identifier)) {
    agent += " " + *identifier;
    // The short version is preferred, and the bundle version is used only when that is missing or
    // empty. An app com.example.app at 1.2 gives "vxt-oauth2 com.example.app/1.2".
    auto version = bundle.infoString("CFBundleShortVersionString");
    if (!isNonEmpty(version)) version = bundle.infoString("CFBundleVersion");
    if (isNonEmpty(version)) agent += "/" + *version;
  }
  return agent;
}

// Token fetch

std::shared_ptr<VXTHTTPFetcher> VXTOAuth2Authentication::beginTokenFetch(
    TokenFetchHandler handler) {
  VXTOAuth2FormFields fields;
  std::string grantType;
  std::string fetchType;
  if (const auto refresh = refreshToken()) {
    fields["refresh_token"] = *refresh;
    if (const auto scope = refreshScope(); isNonEmpty(scope)) fields["scope"] = *scope;
    grantType = "refresh_token";
    fetchType = kVXTOAuth2FetchTypeRefresh;
  } else if (const auto authorizationCode = code()) {
    fields["code"] = *authorizationCode;
    if (const auto redirect = redirectURI(); isNonEmpty(redirect))
      fields["redirect_uri"] = *redirect;
    if (const auto requested = scope(); isNonEmpty(requested)) fields["scope"] = *requested;
    grantType = "authorization_code";
    fetchType = kVXTOAuth2FetchTypeToken;
  } else if (const auto signedAssertion = assertion()) {
    fields["assertion"] = *signedAssertion;
    grantType = kJWTBearerGrantType;
    fetchType = kVXTOAuth2FetchTypeAssertion;
  } else {
    return nullptr;
  }

  fields["grant_type"] = grantType;
  if (const auto id = clientID(); isNonEmpty(id)) fields["client_id"] = *id;
  if (const auto secret = clientSecret(); isNonEmpty(secret)) fields["client_secret"] = *secret;
  // Later writes replace earlier ones: general extra fields override the standard ones, and fields
  // for the chosen grant type override both. The lookup uses the local grantType, so an extra
  // field that changes grant_type does not change which set is added.
  for (const auto& [key, value] : additionalTokenRequestParameters()) fields[key] = value;
  const auto grantFields = additionalGrantTypeRequestParameters();
  if (const auto it = grantFields.find(grantType); it != grantFields.end())
    for (const auto& [key, value] : it->second) fields[key] = value;
  const std::string body = encodedQueryParametersForDictionary(fields);

  const auto url = tokenURL();
  std::optional<platform::UrlRequest> request;
  if (url) {
    request.emplace(*url);
    request->setValueForHeader("Content-Type", "application/x-www-form-urlencoded");
    request->setValueForHeader("User-Agent", userAgent());
  }
  std::shared_ptr<VXTHTTPFetcher> fetcher;
  if (const auto service = fetcherService(); service && request) {
    fetcher = service->fetcherWithRequest(*request);
    // The token request proves itself through its form fields. An authorizer supplied by the
    // service is removed so that this request does not itself wait for authorization.
    fetcher->setAuthorizer(nullptr);
  } else {
    fetcher = VXTHTTPFetcher::fetcherWithRequest(request);
  }
  const auto email = userEmail();
  fetcher->setComment(platform::format("VXTOAuth2 %@ fetch to %@ %@", fetchType,
                                       url ? url->host() : std::string(),
                                       email ? "for \"" + *email + "\"" : std::string()));
  fetcher->setPostData(Data(body.begin(), body.end()));
  fetcher->setRetryEnabled(true);
  fetcher->setMaxRetryInterval(kTokenFetchMaxRetryInterval);

  // The handler captures the fetcher weakly, because a strong reference would let the fetcher keep
  // itself alive through its own handler. The authentication object is captured strongly, so it
  // exists until the reply has been handled.
  std::weak_ptr<VXTHTTPFetcher> weakFetcher = fetcher;
  fetcher->beginFetchWithCompletionHandler(
      [self = shared_from_this(), weakFetcher, handler = std::move(handler)](
          const std::optional<Data>& data, const std::optional<platform::Error>& error) {
        self->tokenFetcherFinished(weakFetcher.lock(), data, error, handler);
      });
  notifyFetchIsRunning(true, fetcher, fetchType);
  return fetcher;
}

// Stores the reply and then calls the handler, in that order, because finishedRefresh reads the
// stored access token. On success the content type chooses between JSON and form parsing; an empty
// body stores nothing.
void VXTOAuth2Authentication::tokenFetcherFinished(const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                                                   const std::optional<Data>& data,
                                                   const std::optional<platform::Error>& error,
                                                   const TokenFetchHandler& handler) {
  notifyFetchIsRunning(false, fetcher, std::nullopt);
  const bool isJSON = fetcher && contentTypeIsJSON(*fetcher);
  const bool hasBody = data && !data->empty();
  std::optional<platform::Error> outcome = error;
  if (!error && hasBody) {
    if (isJSON)
      setKeysForResponseJSONData(*data);
    else
      setKeysForResponseString(textOf(*data));
  } else if (error && hasBody && isJSON) {
    // A JSON error body is not merged into parameters_. It travels inside a rebuilt error that
    // keeps the domain, code and existing user info, and finishedRefresh reads the message from
    // there. An empty or non-object body leaves the error as it was.
    const auto json = dictionaryWithJSONData(*data);
    if (json && json->is_object() && !json->empty()) {
      auto userInfo = error->userInfo();
      userInfo[kVXTOAuth2ErrorJSONKey] = *json;
      outcome = platform::Error(error->domain(), error->code(), std::move(userInfo));
    }
  }
  if (handler) handler(*this, fetcher, outcome);
}

// Replies

void VXTOAuth2Authentication::setKeysForResponseDictionary(const platform::Json& dictionary) {
  if (!dictionary.is_object()) return;
  // A new code or access token makes the old lifetime meaningless. If 3600 was stored and the new
  // reply has no expires_in, clearing it first leaves the new token with no expiry instead of the
  // old one's.
  if (dictionary.contains(kCodeKey) || dictionary.contains(kAccessTokenKey))
    setExpiresIn(std::nullopt);
  bool refreshTokenChanged = false;
  {
    std::lock_guard lock(mutex_);
    if (const auto it = dictionary.find(kRefreshTokenKey); it != dictionary.end()) {
      // The comparison must come before the merge loop, which overwrites the held value. A first
      // refresh token counts as a change; receiving the same one again does not.
      const auto held = parameters_.find(kRefreshTokenKey);
      refreshTokenChanged = held == parameters_.end() || *held != *it;
    }
    for (const auto& [key, value] : dictionary.items()) parameters_[key] = value;
  }
  // Runs after the lock scope, since it locks mutex_ itself, and before the notification, so
  // observers see the new expiry along with the new token.
  updateExpirationDate();
  if (refreshTokenChanged)
    platform::NotificationCenter::defaultCenter().post(kVXTOAuth2RefreshTokenChangedNotification,
                                                       this);
}

void VXTOAuth2Authentication::setKeysForResponseString(const std::string& text) {
  const auto fields = dictionaryWithResponseString(text);
  if (!fields) return;
  platform::Json dictionary = platform::Json::object();
  for (const auto& [key, value] : *fields) dictionary[key] = value;
  setKeysForResponseDictionary(dictionary);
}

void VXTOAuth2Authentication::setKeysForResponseJSONData(std::span<const uint8_t> data) {
  if (const auto json = dictionaryWithJSONData(data)) setKeysForResponseDictionary(*json);
}

// Saves just enough to resume: the refresh token or, without one, the access token, plus the
// provider, user and scope fields. A refresh token "r" with user ID "7" gives
// "refresh_token=r&userID=7". The lifetime is left out, since it would be counted from the moment
// of loading.
std::string VXTOAuth2Authentication::persistenceResponseString() const {
  VXTOAuth2FormFields fields;
  if (const auto refresh = refreshToken())
    fields[kRefreshTokenKey] = *refresh;
  else if (const auto access = accessToken())
    fields[kAccessTokenKey] = *access;
  for (const char* key : {kServiceProviderKey, kUserIDKey, kEmailKey, kEmailVerifiedKey, kScopeKey})
    if (const auto value = stringValue(key)) fields[key] = *value;
  return encodedQueryParametersForDictionary(fields);
}

// The saved text has the same form encoding as a server reply, so it takes the same path,
// including the notification when the refresh token differs from the one held.
void VXTOAuth2Authentication::setKeysForPersistenceResponseString(const std::string& text) {
  setKeysForResponseString(text);
}

// Forgets the tokens, credentials waiting for exchange, error and email, so the object can sign in
// again. Client settings, scopes, service provider and user ID stay, and neither the queue nor a
// running fetch is touched.
void VXTOAuth2Authentication::reset() {
  for (const char* key : {kCodeKey, kAccessTokenKey, kRefreshTokenKey, kAssertionKey, kErrorKey,
                          kEmailKey, kEmailVerifiedKey})
    setStringValue(key, std::nullopt);
  setExpiresIn(std::nullopt);
  setExpirationDate(std::nullopt);
  setAuthorizationTokenKey(std::nullopt);
}

void VXTOAuth2Authentication::notifyFetchIsRunning(bool isStarting,
                                                   const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                                                   const std::optional<std::string>& fetchType) {
  platform::Notification::UserInfo userInfo;
  if (fetcher) userInfo[kVXTOAuth2FetcherKey] = fetcher;
  // The fetch type accompanies the start notification only; observers of the stop must recognize
  // the fetch by its fetcher, which may be absent if it has already been released.
  if (isStarting && fetchType) userInfo[kVXTOAuth2FetchTypeKey] = *fetchType;
  platform::NotificationCenter::defaultCenter().post(
      isStarting ? kVXTOAuth2FetchStartedNotification : kVXTOAuth2FetchStoppedNotification, this,
      std::move(userInfo));
}

std::string VXTOAuth2Authentication::description() const {
  std::string entries;
  const auto add = [&entries](const char* name, const std::string& value) {
    entries += platform::format("%@%@=\"%@\"", entries.empty() ? "" : ", ", name, value);
  };
  // Tokens, code and assertion appear only as a fixed marker, so the text shows which are present
  // without their values. A new secret field should be added in the same way.
  if (accessToken()) add("accessToken", kRedacted);
  if (refreshToken()) add("refreshToken", kRedacted);
  if (code()) add("code", kRedacted);
  if (assertion()) add("assertion", kRedacted);
  if (const auto date = expirationDate())
    add("expirationDate", platform::utcDateDescription(*date));
  if (const auto error = errorString()) add("errorString", *error);
  return platform::format("%@ %p: {%@}", "VXTOAuth2Authentication", static_cast<const void*>(this),
                          entries);
}
