#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Shared/SSOAuth/SSOAuthAdvice.h"
#include "Shared/SSOAuth/SSOConfiguration.h"
#include "Shared/SSOAuth/SSOIdentity.h"
#include "oauth2/VXTOAuth2Authentication.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/security/Keychain.h"
#include "toolbox/VXTHTTPFetcher.h"

// The identity the sign-in service keeps: an OAuth 2 authentication holding the account's
// refresh token, e-mail and user id, stored in the shared keychain, and every request the
// service sends on its behalf. Requests start on the caller's thread and call back where the
// fetcher delivers (the main queue in the app).
class SSOIdentityPrivate : public SSOIdentity,
                           public std::enable_shared_from_this<SSOIdentityPrivate> {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Data = std::vector<uint8_t>;
  using ExtraParameters = std::map<std::string, std::string>;
  using AdviceCallback = std::function<void(const std::shared_ptr<SSOAuthAdvice>& advice,
                                            const std::optional<platform::Error>& error)>;
  // Token, expiration date (seconds since 1970), error.
  using TokenCallback = std::function<void(const std::optional<std::string>& token,
                                           const std::optional<double>& expirationDate,
                                           const std::optional<platform::Error>& error)>;
  // Code, consent, error.
  using CodeCallback = std::function<void(const std::optional<std::string>& code,
                                          const std::optional<platform::Json>& consent,
                                          const std::optional<platform::Error>& error)>;
  using ErrorCallback = std::function<void(const std::optional<platform::Error>& error)>;

  static constexpr int32_t kUnsetDisplayIndex = INT32_MAX;
  static constexpr const char* kAuthAdviceClearedDefaultsKey = "SSOAuthAdviceCleared";
  static constexpr const char* kFullNameDataKey = "fullName";

  // A signed-out identity whose authentication is the library client's, for the account-login
  // scope.
  static std::shared_ptr<SSOIdentityPrivate> create(
      std::shared_ptr<SSOConfiguration> configuration);
  // The same, filled from a shared-keychain item when its data holds all three fields.
  static std::shared_ptr<SSOIdentityPrivate> create(std::shared_ptr<SSOConfiguration> configuration,
                                                    const platform::KeychainItem& item);

  SSOIdentityPrivate(PassKey, std::shared_ptr<SSOConfiguration> configuration);
  SSOIdentityPrivate(const SSOIdentityPrivate&) = delete;
  SSOIdentityPrivate& operator=(const SSOIdentityPrivate&) = delete;

  const std::shared_ptr<SSOConfiguration>& configuration() const { return configuration_; }
  std::shared_ptr<VXTOAuth2Authentication> auth() const;
  void setAuth(std::shared_ptr<VXTOAuth2Authentication> auth);

  // SSOIdentity.
  std::optional<std::string> userEmail() const override;
  // Survives the authentication being dropped.
  std::optional<std::string> userID() const override;
  bool isSignedIn() const override { return signedIn_.load(); }
  bool hasValidAuth() const override;
  std::optional<std::string> userFullName() const override;
  bool canSelect() const override { return canSelect_.load(); }
  // "<SSOIdentityPrivate 0x…: e-mail user-id>".
  std::string description() const override;

  void setSignedIn(bool signedIn) { signedIn_.store(signedIn); }
  void setUserFullName(std::optional<std::string> name);
  void setCanSelect(bool value) { canSelect_.store(value); }
  int32_t displayIndex() const { return displayIndex_.load(); }
  void setDisplayIndex(int32_t index) { displayIndex_.store(index); }
  std::optional<std::string> filterAnnotation() const;
  void setFilterAnnotation(std::optional<std::string> annotation);
  ErrorCallback signInCallback() const;
  void setSignInCallback(ErrorCallback callback);

  // The salted hash of the user id, cached.
  std::optional<std::string> hashedUserID() const;
  // {account: user id, data: "refreshToken=…&userEmail=…&userID=…"}; none unless all three
  // are held.
  std::optional<platform::KeychainItem> keychainItem() const;
  // The same object, or one with an equal user id and equal refresh tokens.
  bool isEqual(const SSOIdentity& other) const;
  // The integer value of the user id's first characters (at most 8, never the last).
  size_t hash() const;

  bool isAuthAdviceCleared() const;
  void setAuthAdviceCleared(bool cleared);

  // Requests.
  void requestAuthAdviceReauthenticating(const std::optional<std::string>& email,
                                         AdviceCallback callback);
  void requestTokenForScopes(const std::vector<std::string>& scopes, const std::string& clientID,
                             const ExtraParameters& extraParameters, TokenCallback callback);
  // For the app's client.
  void requestAccessTokenForScopes(const std::vector<std::string>& scopes, TokenCallback callback);
  // For the library's own client.
  void requestLibraryAccessTokenForScopes(const std::vector<std::string>& scopes,
                                          TokenCallback callback);
  // scopes, clientID and applicationID must not be empty; auth defaults to this identity's.
  void requestAuthorizationCodeForScopesString(
      const std::string& scopes, std::shared_ptr<VXTFetcherAuthorizationProtocol> auth,
      const std::string& clientID, const std::string& applicationID,
      const ExtraParameters& extraParameters, CodeCallback callback);
  // Revokes the refresh token (an HTTP 400 counts as done) and then drops the authentication.
  std::shared_ptr<VXTHTTPFetcher> revokeToken(ErrorCallback callback);
  // Exchanges a code that came back through the callback URL for a new authentication, which
  // this identity then takes; the callback gets the outcome.
  void authenticateWithCode(const std::string& code, const std::string& verifier,
                            ErrorCallback callback);
  // The account system's "Auth" value for a service.
  void requestTokenForService(const std::optional<std::string>& service,
                              std::function<void(const std::optional<std::string>& token,
                                                 const std::optional<platform::Error>& error)>
                                  callback);
  // A URL that signs the browser in and goes on to the target.
  void requestTokenAuthURL(const std::optional<std::string>& targetURL,
                           const std::optional<std::string>& service,
                           const std::optional<std::string>& source,
                           std::function<void(const std::optional<platform::Url>& url,
                                              const std::optional<platform::Error>& error)>
                               callback);

  // The reply's JSON object, or error -206.
  static std::optional<platform::Json> parseJSONResponse(const std::optional<Data>& data,
                                                         platform::Error* error);
  // The fetch error with the reply's JSON object under "json" when the reply is JSON.
  static platform::Error appendJSONDataToError(const platform::Error& error,
                                               const std::optional<Data>& data,
                                               const VXTHTTPFetcher* fetcher);
  // "scopes:" and the last path component of each scope, joined by ","; empty for none.
  static std::string summaryForScopes(const std::vector<std::string>& scopes);

 private:
  using Completion = std::function<void(const std::optional<Data>& data,
                                        const std::optional<platform::Error>& error,
                                        const VXTHTTPFetcher* fetcher)>;

  std::shared_ptr<VXTHTTPFetcher> fetcherFor(const std::optional<platform::UrlRequest>& request,
                                             const std::string& comment) const;
  static void begin(const std::shared_ptr<VXTHTTPFetcher>& fetcher, Completion completion);
  // Exactly one of json and error is set: a failed fetch (with the reply's JSON added to the
  // error) or an unreadable reply gives the error.
  using JSONCompletion = std::function<void(const std::optional<platform::Json>& json,
                                            const std::optional<platform::Error>& error)>;
  static void beginJSON(const std::shared_ptr<VXTHTTPFetcher>& fetcher, JSONCompletion completion);
  void requestToken(const VXTOAuth2FormFields& fields,
                    std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer,
                    const std::string& comment, TokenCallback callback);

  const std::shared_ptr<SSOConfiguration> configuration_;
  mutable std::mutex mutex_;
  std::shared_ptr<VXTOAuth2Authentication> auth_;
  std::optional<std::string> userFullName_;
  std::optional<std::string> filterAnnotation_;
  ErrorCallback signInCallback_;
  mutable std::optional<std::string> cachedUserID_;
  mutable std::optional<std::string> hashedUserID_;
  mutable size_t hash_ = 0;
  std::atomic<bool> canSelect_ = true;
  std::atomic<bool> signedIn_ = false;
  std::atomic<int32_t> displayIndex_ = kUnsetDisplayIndex;
};
