#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "oauth2/VXTOAuth2AuthorizationArgs.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/net/UrlRequest.h"
#include "toolbox/VXTFetcherAuthorizationProtocol.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "toolbox/VXTHTTPFetcherServiceProtocol.h"

inline constexpr const char* kVXTOAuth2ErrorDomain = "com.veltra.VXTOAuth2";

enum VXTOAuth2Error : long {
  kVXTOAuth2ErrorTokenUnavailable = -1,
  kVXTOAuth2ErrorWindowClosed = -1000,
  kVXTOAuth2ErrorAuthorizationFailed = -1001,
  kVXTOAuth2ErrorTokenExpired = -1002,
  kVXTOAuth2ErrorTokenUnsaved = -1003,
  kVXTOAuth2ErrorUnauthorizableRequest = -1004,
};

inline constexpr const char* kVXTOAuth2FetchStartedNotification = "kVXTOAuth2FetchStarted";
inline constexpr const char* kVXTOAuth2FetchStoppedNotification = "kVXTOAuth2FetchStopped";
inline constexpr const char* kVXTOAuth2AccessTokenRefreshedNotification =
    "kVXTOAuth2AccessTokenRefreshed";
inline constexpr const char* kVXTOAuth2AccessTokenRefreshFailedNotification =
    "kVXTOAuth2AccessTokenRefreshFailed";
inline constexpr const char* kVXTOAuth2RefreshTokenChangedNotification =
    "kVXTOAuth2RefreshTokenChanged";

// User-info keys of the notifications and errors.
inline constexpr const char* kVXTOAuth2FetcherKey = "fetcher";
inline constexpr const char* kVXTOAuth2FetchTypeKey = "FetchType";
inline constexpr const char* kVXTOAuth2ErrorObjectKey = "kVXTOAuth2ErrorObjectKey";
inline constexpr const char* kVXTOAuth2ErrorMessageKey = "error";
inline constexpr const char* kVXTOAuth2ErrorJSONKey = "json";
inline constexpr const char* kVXTOAuth2ErrorRequestKey = "request";

inline constexpr const char* kVXTOAuth2FetchTypeToken = "token";
inline constexpr const char* kVXTOAuth2FetchTypeRefresh = "refresh";
inline constexpr const char* kVXTOAuth2FetchTypeAssertion = "assertion";
inline constexpr const char* kVXTOAuth2FetchTypeUserInfo = "userInfo";

// Form fields: name to value.
using VXTOAuth2FormFields = std::map<std::string, std::string>;

// The OAuth 2 credentials of one account, and the authorizer that signs requests with them:
// "Authorization: Bearer <access token>", fetching a new access token from the token endpoint
// first when it is missing or has less than 60 s left and something to exchange is held. Requests
// that arrive during that fetch wait and are all answered when it ends.
//
// Authorization may be asked from any thread and calls back on the asking thread (or on the
// fetcher service's delegate queue). Every accessor is atomic on its own.
class VXTOAuth2Authentication : public VXTFetcherAuthorizationProtocol,
                                public std::enable_shared_from_this<VXTOAuth2Authentication> {
 protected:
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Data = std::vector<uint8_t>;
  // Called with (authentication, fetcher, error) when a token fetch ends.
  using TokenFetchHandler = std::function<void(VXTOAuth2Authentication& authentication,
                                               const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                                               const std::optional<platform::Error>& error)>;

  static constexpr double kRefreshMargin = 60.0;

  static std::shared_ptr<VXTOAuth2Authentication> create();
  static std::shared_ptr<VXTOAuth2Authentication> authenticationWithServiceProvider(
      std::optional<std::string> serviceProvider, std::optional<platform::Url> tokenURL,
      std::optional<std::string> redirectURI, std::optional<std::string> clientID,
      std::optional<std::string> clientSecret);

  explicit VXTOAuth2Authentication(PassKey);
  ~VXTOAuth2Authentication() override;
  VXTOAuth2Authentication(const VXTOAuth2Authentication&) = delete;
  VXTOAuth2Authentication& operator=(const VXTOAuth2Authentication&) = delete;

  // Form encoding and reply parsing.
  static std::optional<std::string> encodedOAuthValueForString(
      const std::optional<std::string>& text);
  // Undoes percent escapes (UTF-8); "+" stays "+". Text whose escapes are malformed stays as is.
  static std::string unencodedOAuthParameterForString(const std::string& text);
  // Keys sorted ignoring case, "key=value" pairs joined by "&", both encoded.
  static std::string encodedQueryParametersForDictionary(const VXTOAuth2FormFields& fields);
  static std::optional<VXTOAuth2FormFields> dictionaryWithResponseString(
      const std::optional<std::string>& text);
  static std::optional<VXTOAuth2FormFields> dictionaryWithResponseData(
      std::span<const uint8_t> data);
  // The JSON value of the bytes, or none when they do not parse.
  static std::optional<platform::Json> dictionaryWithJSONData(std::span<const uint8_t> data);
  static std::string scopeWithStrings(const std::vector<std::string>& scopes);

  // Client identity.
  std::optional<std::string> clientID() const;
  void setClientID(std::optional<std::string> value);
  std::optional<std::string> clientSecret() const;
  void setClientSecret(std::optional<std::string> value);
  std::optional<std::string> redirectURI() const;
  void setRedirectURI(std::optional<std::string> value);
  std::optional<platform::Url> tokenURL() const;
  void setTokenURL(std::optional<platform::Url> value);

  // Token values, all kept in parameters().
  platform::Json parameters() const;
  // A parameter as text (numbers and booleans in their JSON form); none when absent or null.
  std::optional<std::string> parameterString(const std::string& key) const;
  void setParameter(const std::string& key, std::optional<std::string> value);
  std::optional<std::string> accessToken() const;
  void setAccessToken(std::optional<std::string> value);
  std::optional<std::string> refreshToken() const;
  void setRefreshToken(std::optional<std::string> value);
  std::optional<std::string> code() const;
  void setCode(std::optional<std::string> value);
  std::optional<std::string> assertion() const;
  void setAssertion(std::optional<std::string> value);
  std::optional<std::string> refreshScope() const;
  void setRefreshScope(std::optional<std::string> value);
  std::optional<std::string> errorString() const;
  void setErrorString(std::optional<std::string> value);
  std::optional<std::string> tokenType() const;
  void setTokenType(std::optional<std::string> value);
  std::optional<std::string> scope() const;
  void setScope(std::optional<std::string> value);
  // Stored strings read as their integer value.
  std::optional<long long> expiresIn() const;
  // Also recomputes the expiration date.
  void setExpiresIn(std::optional<long long> seconds);
  std::optional<std::string> serviceProvider() const;
  void setServiceProvider(std::optional<std::string> value);
  std::optional<std::string> userID() const;
  void setUserID(std::optional<std::string> value);
  std::optional<std::string> userEmail() const override;
  void setUserEmail(std::optional<std::string> value);
  // "1" or "0" after a sign-in.
  std::optional<std::string> userEmailIsVerified() const;
  void setUserEmailIsVerified(std::optional<std::string> value);

  // Seconds since 1970.
  std::optional<double> expirationDate() const;
  void setExpirationDate(std::optional<double> date);
  std::optional<std::string> authorizationTokenKey() const;
  void setAuthorizationTokenKey(std::optional<std::string> key);
  // The value under authorizationTokenKey when that is set, else the access token.
  std::optional<std::string> authorizationToken() const;

  VXTOAuth2FormFields additionalTokenRequestParameters() const;
  void setAdditionalTokenRequestParameters(VXTOAuth2FormFields fields);
  std::map<std::string, VXTOAuth2FormFields> additionalGrantTypeRequestParameters() const;
  void setAdditionalGrantTypeRequestParameters(std::map<std::string, VXTOAuth2FormFields> fields);

  std::shared_ptr<VXTHTTPFetcher> refreshFetcher() const;
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService() const override;
  void setFetcherService(const std::weak_ptr<VXTHTTPFetcherServiceProtocol>& service) override;
  std::optional<bool> shouldAuthorizeAllRequests() const override;
  void setShouldAuthorizeAllRequests(bool value) override;

  std::any userData() const;
  void setUserData(std::any value);
  // An empty value removes the key.
  void setProperty(const std::string& key, std::any value);
  std::any propertyForKey(const std::string& key) const;

  // Authorization.
  void authorizeRequest(const std::shared_ptr<platform::UrlRequest>& request,
                        DidFinish didFinish) override;
  bool authorizeRequestWithCompletionHandler(const std::shared_ptr<platform::UrlRequest>& request,
                                             CompletionHandler handler) override;
  // Signs the request now with what is held: no refresh, no callback.
  bool authorizeRequest(const std::shared_ptr<platform::UrlRequest>& request);
  bool isAuthorizingRequest(const std::shared_ptr<platform::UrlRequest>& request) const override;
  bool isAuthorizedRequest(const platform::UrlRequest& request) const override;
  // Drop the waiting requests without calling them back.
  void stopAuthorization() override;
  void stopAuthorizationForRequest(const std::shared_ptr<platform::UrlRequest>& request) override;
  std::optional<bool> canAuthorize() const override;
  bool shouldRefreshAccessToken() const;
  std::optional<bool> primeForRefresh() override;
  bool waitForCompletionWithTimeout(double seconds);
  // "vxt-oauth2", then the app's bundle identifier and version when known.
  std::string userAgent() const;

  // Token handling. Starts a fetch for what is held (refresh token, code or assertion, in that
  // order); none when there is nothing to exchange.
  std::shared_ptr<VXTHTTPFetcher> beginTokenFetch(TokenFetchHandler handler);
  void setKeysForResponseDictionary(const platform::Json& dictionary);
  void setKeysForResponseString(const std::string& text);
  void setKeysForResponseJSONData(std::span<const uint8_t> data);
  // The values worth keeping: the refresh token (else the access token), provider, user id,
  // e-mail, verification and scope.
  std::string persistenceResponseString() const;
  void setKeysForPersistenceResponseString(const std::string& text);
  // Forgets every token and the e-mail; user id, scope, provider and client values stay.
  void reset();
  // Posts the fetch-started notification (with the type) or the fetch-stopped one.
  void notifyFetchIsRunning(bool isStarting, const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                            const std::optional<std::string>& fetchType);

  // Token values are redacted.
  std::string description() const;

 private:
  using ArgsPtr = std::shared_ptr<VXTOAuth2AuthorizationArgs>;

  bool authorizeRequestArgs(const ArgsPtr& args);
  bool authorizeRequestImmediateArgs(const ArgsPtr& args);
  void invokeCallbackArgs(const ArgsPtr& args);
  void finishedRefresh(const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                       const std::optional<platform::Error>& error);
  void tokenFetcherFinished(const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                            const std::optional<Data>& data,
                            const std::optional<platform::Error>& error,
                            const TokenFetchHandler& handler);
  void updateExpirationDate();
  std::optional<std::string> stringValue(const std::string& key) const;
  void setStringValue(const std::string& key, std::optional<std::string> value);
  bool isAuthorizableRequest(const platform::UrlRequest* request) const;

  mutable std::mutex mutex_;
  std::optional<std::string> clientID_;
  std::optional<std::string> clientSecret_;
  std::optional<std::string> redirectURI_;
  platform::Json parameters_ = platform::Json::object();
  std::optional<platform::Url> tokenURL_;
  std::optional<double> expirationDate_;
  std::optional<std::string> authorizationTokenKey_;
  VXTOAuth2FormFields additionalTokenRequestParameters_;
  std::map<std::string, VXTOAuth2FormFields> additionalGrantTypeRequestParameters_;
  std::weak_ptr<VXTHTTPFetcherServiceProtocol> fetcherService_;
  bool shouldAuthorizeAllRequests_ = false;
  std::any userData_;
  std::map<std::string, std::any> properties_;

  // The authorization path: the running refresh and the requests waiting for it. Recursive,
  // because a callback made at once may start a new authorization.
  mutable std::recursive_mutex queueMutex_;
  std::shared_ptr<VXTHTTPFetcher> refreshFetcher_;
  std::deque<ArgsPtr> authorizationQueue_;
};
