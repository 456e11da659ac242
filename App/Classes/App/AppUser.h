#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/AppUserScreens.h"
#include "Shared/SSOAuth/SSOAuthorization.h"
#include "Shared/SSOAuth/SSOConfiguration.h"
#include "Shared/SSOAuth/SSOService.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/PassKey.h"
#include "platform/core/UserDefaults.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "toolbox/VXTHTTPFetcherService.h"

inline constexpr const char* kAppUserSignInStateChangeNotification =
    "kAppUserSignInStateChangeNotification";
inline constexpr const char* kAppUserSignInStateChangeKey = "kAppUserSignInStateChangeKey";

// The app's view of the signed-in account: its sign-in service, the fetcher service of the
// maker's backend with the account's authorizer, sign-in, account switch and sign-out, the
// identity remembered across launches, and a notification on every change of the sign-in
// state. Main thread only.
class AppUser : public std::enable_shared_from_this<AppUser> {
 public:
  enum SignInState : std::int32_t { kSignedOut = 0, kSignedIn = 1, kSigningIn = 2 };

  static constexpr const char* kSavedUserIDKey = "kVeltraAuthDefaultKeySSOIdentityUserID";
  static constexpr const char* kClientIDPrefix = "730264815937-q4kz9wtr2mvb7xpe0hn5ydsl3cgj8fau";
  // The setting that holds the app's OAuth client secret.
  static constexpr const char* kClientSecretSetting = "AppOAuthClientSecret";

  using Completion = std::function<void(const std::optional<platform::Error>& error)>;

  // defaults: the standard user defaults when null.
  static std::shared_ptr<AppUser> create(std::shared_ptr<AppUserScreens> screens,
                                         std::shared_ptr<platform::UserDefaults> defaults = nullptr,
                                         std::shared_ptr<SSOService> service = nullptr);
  AppUser(platform::PassKey<AppUser>, std::shared_ptr<AppUserScreens> screens,
          std::shared_ptr<platform::UserDefaults> defaults, std::shared_ptr<SSOService> service);
  AppUser(const AppUser&) = delete;
  AppUser& operator=(const AppUser&) = delete;

  // The app's scopes, in order.
  static std::vector<std::string> SSOScopes();
  // The app's OAuth client: its id with the provider's domain suffix, and its secret.
  static std::shared_ptr<SSOConfiguration> makeConfiguration(
      std::shared_ptr<VXTHTTPFetcherService> fetcherService);

  const std::shared_ptr<VXTHTTPFetcherService>& fetcherService() const { return fetcherService_; }
  const std::shared_ptr<SSOService>& ssoService() const { return service_; }
  const std::shared_ptr<SSOIdentity>& ssoIdentity() const { return identity_; }
  const std::shared_ptr<SSOAuthorization>& ssoAuth() const { return auth_; }
  SignInState signInState() const { return signInState_; }
  bool isRunningSignInFlow() const { return flow_ != nullptr; }

  void signIn();
  void startSwitchAccountFlow();
  // Signs a known identity in without screens; the completion (optional) hears how it ended.
  void signInAndAuthorizeIdentity(const std::shared_ptr<SSOIdentity>& identity,
                                  Completion completion);
  // Takes an identity the sign-in library has signed in as the app's user.
  std::optional<platform::Error> authorizeWithIdentity(
      const std::shared_ptr<SSOIdentity>& identity);
  void signOut();

  std::shared_ptr<SSOIdentity> savedUserIdentity() const;
  void saveUserIdentity(const std::shared_ptr<SSOIdentity>& identity);

  // A fetcher of the service, with the account's authorizer.
  std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(const platform::UrlRequest& request);
  // A fetcher with its own authorizer for the scopes; none when the account can't authorize
  // them, and the user is then signed out completely.
  std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(const platform::UrlRequest& request,
                                                     const std::vector<std::string>& scopes);

  std::string fileSafeSSOIdentityUserID() const;
  std::string storeIdentifier() const;
  std::string cacheIdentifier() const;

  void displayError(const platform::Error& error);

 private:
  void start();
  void setSignInState(SignInState state);
  void setSSOAuth(std::shared_ptr<SSOAuthorization> auth);
  void startFlow(bool switchAccount);
  void flowEnded(const std::shared_ptr<SSOIdentity>& previous,
                 const std::shared_ptr<SSOIdentity>& identity,
                 const std::optional<platform::Error>& error);
  void accessTokenRefreshFailed(const platform::Notification& notification);

  std::shared_ptr<AppUserScreens> screens_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  std::shared_ptr<VXTHTTPFetcherService> fetcherService_;
  std::shared_ptr<SSOService> service_;
  std::shared_ptr<SSOIdentity> identity_;
  std::shared_ptr<SSOAuthorization> auth_;
  std::shared_ptr<AppUserScreens::Flow> flow_;
  SignInState signInState_ = kSignedOut;
  platform::NotificationToken refreshFailedObserver_;
};
