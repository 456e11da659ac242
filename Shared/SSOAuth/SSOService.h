#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Shared/SSOAuth/ExternalAuthState.h"
#include "Shared/SSOAuth/SSOAuthAdvice.h"
#include "Shared/SSOAuth/SSOAuthorizationImpl.h"
#include "Shared/SSOAuth/SSOConfiguration.h"
#include "Shared/SSOAuth/SSOIdentityPrivate.h"
#include "Shared/SSOAuth/SSOProfileSource.h"
#include "Shared/SSOAuth/SSOSignInScreens.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/Url.h"
#include "platform/net/UrlRequest.h"
#include "toolbox/VXTHTTPFetcher.h"

inline constexpr const char* kSSOAuthIdentityListDidChangeNotification =
    "kSSOAuthIdentityListDidChange";
inline constexpr const char* kSSOUserIDsAddedKey = "userIDsAdded";
inline constexpr const char* kSSOUserIDsRemovedKey = "userIDsRemoved";

// The single sign-on service of the app: the table of account identities that the maker's apps
// share through the keychain, the sign-in roads (a known identity, a new account in the
// embedded page, or the system browser with the app's callback URL), re-authentication,
// forgetting, and authorizers and tokens per identity. Used on the main thread; the identity
// table is guarded by the service's lock, and notices and callbacks come after it is left.
class SSOService : public std::enable_shared_from_this<SSOService> {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Identity = std::shared_ptr<SSOIdentity>;
  using Identities = std::map<std::string, std::shared_ptr<SSOIdentityPrivate>>;
  using IdentityCallback = ExternalAuthState::SignInCallback;
  using ErrorCallback = std::function<void(const std::optional<platform::Error>& error)>;
  using PresentViewController =
      std::function<void(const std::shared_ptr<SSOSignInController>& controller)>;
  using AuthorizationCallback =
      std::function<void(const std::shared_ptr<SSOAuthorization>& authorization,
                         const std::optional<platform::Error>& error)>;
  using AccessTokenCallback = SSOIdentityPrivate::TokenCallback;
  using ServiceTokenCallback = std::function<void(const std::optional<std::string>& token,
                                                  const std::optional<platform::Error>& error)>;
  using URLCallback = std::function<void(const std::optional<platform::Url>& url,
                                         const std::optional<platform::Error>& error)>;
  using CodeCallback = SSOIdentityPrivate::CodeCallback;

  static constexpr const char* kFetcherPropertyKey = "SSOFetcher";
  // The sign-in library's word in the user agent.
  static constexpr const char* kLibraryAgentTag = "veltrasso/1.0";
  static constexpr const char* kLastUsedDataKey = "lastUsed";
  static constexpr const char* kAppTableDataKey = "appTable";
  static constexpr const char* kFullNameDataKey = "fullName";

  // The keychain's generated identifier of this device.
  static std::string deviceIdentifier();
  // A fetcher of the configuration's fetcher service (with no authorizer), else a plain one,
  // marked as the sign-in's, with the sign-in's user agent.
  static std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(
      const std::optional<platform::UrlRequest>& request,
      const std::shared_ptr<SSOConfiguration>& configuration);
  static bool isSSOFetcher(const VXTHTTPFetcher& fetcher);
  // "com.veltra.sso" -204, no user info.
  static platform::Error errorForCancel();

  static std::shared_ptr<SSOService> create(std::shared_ptr<SSOConfiguration> configuration);
  SSOService(PassKey, std::shared_ptr<SSOConfiguration> configuration);
  SSOService(const SSOService&) = delete;
  SSOService& operator=(const SSOService&) = delete;

  std::shared_ptr<SSOConfiguration> configuration() const;
  void setConfiguration(std::shared_ptr<SSOConfiguration> configuration);
  const std::shared_ptr<SSOProfileSource>& profileSource() const { return profileSource_; }
  // The sign-in page and the error dialogs, from the user interface.
  void setScreens(std::shared_ptr<SSOSignInScreens> screens);
  std::shared_ptr<ExternalAuthState> externalAuthState() const;
  void setExternalAuthState(std::shared_ptr<ExternalAuthState> state);
  bool isSigningInWithController() const;

  // The identity table, read again from the keychain while stale (always while the app is in
  // the background). A keychain error leaves the table as it was and is handed out.
  Identities identitiesWithError(platform::Error* error);
  Identities identities();
  bool areIdentitiesStale() const;
  std::shared_ptr<SSOIdentityPrivate> identityForHashedUserID(const std::string& hashedUserID);
  std::optional<std::string> hashedUserIDForIdentity(const SSOIdentity& identity) const;
  std::vector<std::shared_ptr<SSOIdentityPrivate>> identitiesSortedForDisplay();
  std::vector<std::shared_ptr<SSOIdentityPrivate>> identitiesSortedBySelectionDate();
  std::shared_ptr<SSOIdentityPrivate> recentlySelectedIdentity();
  bool isValidIdentity(const Identity& identity);
  bool isValidUserID(const std::optional<std::string>& userID);
  // A valid identity that is signed in; else error -201.
  bool hasSignedInIdentity(const Identity& identity, platform::Error* error);
  // Seconds since 1970.
  std::optional<double> lastUsedDateForIdentity(const SSOIdentity& identity) const;
  void markIdentityAsSelected(const SSOIdentity& identity);
  void markIdentityAsUnselected(const SSOIdentity& identity);
  // Scheme to app record, less the apps that cannot be opened here.
  std::optional<platform::Json> appTableForIdentity(const SSOIdentity& identity) const;
  void clearFileCache();

  // Sign-in roads.
  void signInIdentity(const Identity& identity, IdentityCallback callback);
  void signInWithController(PresentViewController present, IdentityCallback callback);
  void signInWithController(PresentViewController present,
                            const std::optional<std::string>& userEmail, IdentityCallback callback);
  void reauthenticateIdentity(const Identity& identity, PresentViewController present,
                              IdentityCallback callback);
  void reauthenticateUser(const std::optional<std::string>& userEmail,
                          PresentViewController present, IdentityCallback callback);
  // Revokes the identity's token and removes it from the keychain and the table.
  std::shared_ptr<VXTHTTPFetcher> forgetIdentity(const Identity& identity, ErrorCallback callback);

  // The browser's return through the callback URL; true when the URL was taken. One without
  // the nonce of the sign-in in progress is refused and leaves that sign-in waiting.
  bool applicationDidFinishLaunchingWithOptions(const std::optional<std::string>& launchURL,
                                                IdentityCallback callback);
  bool applicationOpenURL(const std::string& url,
                          const std::optional<std::string>& sourceApplication,
                          const std::optional<platform::Json>& annotation);

  // Authorizers and tokens, for signed-in identities only.
  std::shared_ptr<SSOAuthorizationImpl> authorizationForIdentity(
      const Identity& identity, const std::vector<std::string>& scopes, platform::Error* error);
  void requestAuthenticationWithIdentity(const Identity& identity,
                                         const std::vector<std::string>& scopes,
                                         AuthorizationCallback callback);
  void requestAccessTokenWithIdentity(const Identity& identity,
                                      const std::vector<std::string>& scopes,
                                      AccessTokenCallback callback);
  void requestServiceTokenWithIdentity(const Identity& identity,
                                       const std::optional<std::string>& service,
                                       ServiceTokenCallback callback);
  void requestTokenAuthURLForIdentity(const Identity& identity,
                                      const std::optional<std::string>& targetURL,
                                      const std::optional<std::string>& service,
                                      const std::optional<std::string>& source,
                                      URLCallback callback);
  void requestAuthorizationCodeWithIdentity(const Identity& identity, const std::string& scopes,
                                            const std::string& clientID,
                                            const std::string& applicationID,
                                            const SSOIdentityPrivate::ExtraParameters& extra,
                                            CodeCallback callback);

  // Writes the identity to the keychain and puts it in the table (or hands its authentication
  // to the identity already there), signed in.
  bool writeAndAuthorizeIdentity(const std::shared_ptr<SSOIdentityPrivate>& identity,
                                 std::shared_ptr<SSOIdentityPrivate>* outputIdentity,
                                 platform::Error* error);
  void markIdentityAsSignedIn(const std::shared_ptr<SSOIdentityPrivate>& identity,
                              bool updateAuthAdvice);
  static std::optional<platform::Error> errorFromAuthAdvice(const SSOAuthAdvice& advice);

 private:
  void start();
  static std::shared_ptr<SSOIdentityPrivate> privateIdentity(const Identity& identity);
  void postIdentityListChange(const std::vector<std::string>& added,
                              const std::vector<std::string>& removed);
  void openBrowserSignIn(const std::shared_ptr<ExternalAuthState>& state, const platform::Url& uri);
  bool refusesForgedCallback(const platform::Url& url, const ExternalAuthState& state) const;
  void continueAuthenticationForURL(const platform::Url& url,
                                    const std::shared_ptr<ExternalAuthState>& state);
  void finishCodeSignIn(const std::shared_ptr<SSOIdentityPrivate>& identity,
                        const std::optional<std::string>& expectedEmail,
                        const IdentityCallback& callback);
  void adviceArrivedForNewAccount(const std::shared_ptr<SSOAuthAdvice>& advice,
                                  const std::optional<platform::Error>& error,
                                  const std::shared_ptr<SSOSignInController>& controller,
                                  const std::optional<std::string>& userEmail,
                                  const IdentityCallback& callback);
  void embeddedSignInFinished(const std::shared_ptr<SSOIdentityPrivate>& identity,
                              const std::shared_ptr<VXTOAuth2Authentication>& authentication,
                              const std::optional<platform::Error>& error,
                              const std::optional<std::string>& userEmail,
                              const IdentityCallback& callback);
  void revocationFinished(const std::shared_ptr<SSOIdentityPrivate>& identity, bool keychainHeld,
                          const std::optional<platform::Error>& error,
                          const ErrorCallback& callback);
  void accessTokenRefreshFailed(const platform::Notification& notification);
  void showDialog(const std::string& title, const std::optional<std::string>& subtitle,
                  std::function<void()> dismissed);
  bool openURL(const std::string& url, platform::Error* error);
  bool isCallbackURL(const std::string& url) const;
  std::optional<platform::Json> storedAppTable(const SSOIdentity& identity) const;
  void storeAppTable(const platform::Json& table, const SSOIdentity& identity) const;

  mutable std::recursive_mutex mutex_;
  std::shared_ptr<SSOConfiguration> configuration_;
  Identities identities_;
  bool areIdentitiesStale_ = true;
  std::shared_ptr<SSOProfileSource> profileSource_;
  bool isSigningInWithController_ = false;
  std::shared_ptr<ExternalAuthState> externalAuthState_;
  std::shared_ptr<SSOSignInScreens> screens_;
  std::vector<platform::NotificationToken> observers_;
};
