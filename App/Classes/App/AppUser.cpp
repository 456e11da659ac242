/*
 * Keeps the signed-in account of the app and the authorization that its network fetchers carry. A
 * sign-in flow runs on the screens and comes back to flowEnded(), or signInAndAuthorizeIdentity()
 * signs in a given identity; both lead to authorizeWithIdentity(), which saves the user ID and
 * hands the authorization to the shared fetcher service. signOut() undoes this, and is also the
 * answer to refused credentials or a revoked token. State changes go through setSignInState(),
 * which tells the rest of the app by notification.
 */
#include "App/Classes/App/AppUser.h"

#include "Shared/SSOAuth/SSOError.h"
#include "oauth2/VXTOAuth2Authentication.h"
#include "oauth2/VXTOAuth2Settings.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"

// start() is separate from the constructor because it needs weak_from_this(), which works only
// once a shared_ptr owns the user.
std::shared_ptr<AppUser> AppUser::create(std::shared_ptr<AppUserScreens> screens,
                                         std::shared_ptr<platform::UserDefaults> defaults,
                                         std::shared_ptr<SSOService> service) {
  auto user = std::make_shared<AppUser>(platform::PassKey<AppUser>(), std::move(screens),
                                        std::move(defaults), std::move(service));
  user->start();
  return user;
}

AppUser::AppUser(platform::PassKey<AppUser>, std::shared_ptr<AppUserScreens> screens,
                 std::shared_ptr<platform::UserDefaults> defaults,
                 std::shared_ptr<SSOService> service)
    : screens_(std::move(screens)),
      defaults_(defaults ? std::move(defaults) : platform::UserDefaults::standard()),
      fetcherService_(VXTHTTPFetcherService::create()),
      service_(std::move(service)) {
  fetcherService_->setFetchHistory(nullptr);
  fetcherService_->setDelegateQueue(platform::DispatchQueue::main());
  // Made last, as the default service is configured with the fetcher service set up above. A
  // service passed in by the caller is used as it is.
  if (!service_) service_ = SSOService::create(makeConfiguration(fetcherService_));
}

// Listens to the failures of any authorization; accessTokenRefreshFailed() picks out those of this
// user.
void AppUser::start() {
  std::weak_ptr<AppUser> weakSelf = weak_from_this();
  refreshFailedObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kVXTOAuth2AccessTokenRefreshFailedNotification,
      [weakSelf](const platform::Notification& notification) {
        if (const auto self = weakSelf.lock()) self->accessTokenRefreshFailed(notification);
      });
}

// The host comes from a setting with a built-in default, so the four scopes move to another host
// together.
std::vector<std::string> AppUser::SSOScopes() {
  const std::string base =
      "https://" + VXTOAuth2Settings::stringForKey("VXTOAuth2APIHost", "api.veltra.com");
  return {base + "/auth/photos", base + "/auth/userinfo.email", base + "/auth/wexa.me",
          base + "/auth/userinfo.profile"};
}

// Called while the constructor is still running, so it works from its argument and the settings
// and touches no members.
std::shared_ptr<SSOConfiguration> AppUser::makeConfiguration(
    std::shared_ptr<VXTHTTPFetcherService> fetcherService) {
  const auto suffix = VXTOAuth2Settings::stringForKey(SSOConfiguration::kClientDomainSuffixSetting,
                                                      SSOConfiguration::kDefaultClientDomainSuffix);
  auto configuration = std::make_shared<SSOConfiguration>(
      std::string(kClientIDPrefix) + "." + suffix,
      VXTOAuth2Settings::stringForKey(kClientSecretSetting).value_or(""));
  configuration->setFetcherService(std::move(fetcherService));
  configuration->setRequiresSignIn(false);
  return configuration;
}

// Posts on a real change only, with the new state already stored for observers that ask back. A
// switch straight from one account to another stays at kSignedIn and posts nothing.
void AppUser::setSignInState(SignInState state) {
  if (state == signInState_) return;
  signInState_ = state;
  platform::NotificationCenter::defaultCenter().post(
      kAppUserSignInStateChangeNotification, this,
      {{kAppUserSignInStateChangeKey, static_cast<std::int32_t>(state)}});
}

// An unchanged authorization normally ends the call. While signing in it must go on: if a first
// sign-in fails, auth_ is null before and after, and without this case the state would stay at
// kSigningIn.
void AppUser::setSSOAuth(std::shared_ptr<SSOAuthorization> auth) {
  if (auth != auth_) {
    auth_ = std::move(auth);
    // Set before the state is announced, so that fetchers made in answer to the notification carry
    // the new authorization.
    fetcherService_->setAuthorizer(auth_);
  } else if (signInState_ != kSigningIn) {
    return;
  }
  setSignInState(auth_ ? kSignedIn : kSignedOut);
}

void AppUser::signIn() {
  startFlow(false);
}

void AppUser::startSwitchAccountFlow() {
  startFlow(true);
}

void AppUser::startFlow(bool switchAccount) {
  // The account at the start of the flow is captured by value, as flowEnded() has to judge that
  // one if the user cancels.
  const auto previous = identity_;
  std::weak_ptr<AppUser> weakSelf = weak_from_this();
  auto result = [weakSelf, previous](const std::shared_ptr<SSOIdentity>& identity,
                                     const std::optional<platform::Error>& error) {
    if (const auto self = weakSelf.lock()) self->flowEnded(previous, identity, error);
  };
  flow_ = switchAccount ? screens_->startSwitchAccount(service_, identity_, std::move(result))
                        : screens_->startSignIn(service_, std::move(result));
}

// Refused credentials end the current sign-in; other errors are shown and leave the account alone.
// No error and no identity means that no account was chosen, which signs out.
void AppUser::flowEnded(const std::shared_ptr<SSOIdentity>& previous,
                        const std::shared_ptr<SSOIdentity>& identity,
                        const std::optional<platform::Error>& error) {
  flow_.reset();
  if (error) {
    switch (SSOError::errorCategoryForError(*error)) {
      case kSSOErrorCategoryCredentials:
        signOut();
        displayError(*error);
        break;
      case kSSOErrorCategoryCanceled:
        // Cancelling keeps the account, unless it became invalid while the flow was open.
        if (previous && !service_->isValidIdentity(previous)) signOut();
        break;
      default:
        displayError(*error);
    }
    return;
  }
  if (!identity) return signOut();
  if (const auto failure = authorizeWithIdentity(identity)) displayError(*failure);
}

// The identity must not be null. The completion runs last, when the state is settled, with the
// error or nullopt on success.
void AppUser::signInAndAuthorizeIdentity(const std::shared_ptr<SSOIdentity>& identity,
                                         Completion completion) {
  setSignInState(kSigningIn);
  service_->markIdentityAsSelected(*identity);
  std::weak_ptr<AppUser> weakSelf = weak_from_this();
  service_->signInIdentity(identity,
                           [weakSelf, completion](const auto& signedIn, const auto& error) {
                             const auto self = weakSelf.lock();
                             // If the user object has gone meanwhile, the completion is not
                             // called.
                             if (!self) return;
                             std::optional<platform::Error> failure = error;
                             if (!failure) failure = self->authorizeWithIdentity(signedIn);
                             if (failure) {
                               self->displayError(*failure);
                               self->signOut();
                             }
                             if (completion) completion(failure);
                           });
}

std::optional<platform::Error> AppUser::authorizeWithIdentity(
    const std::shared_ptr<SSOIdentity>& identity) {
  // Preset, so that a null identity, for which the service is not asked, still returns a
  // meaningful error.
  platform::Error error(kSSOErrorDomain, kSSOErrorIdentityMissing);
  auto auth =
      identity ? service_->authorizationForIdentity(identity, SSOScopes(), &error) : nullptr;
  if (!auth) {
    setSignInState(kSignedOut);
    return error;
  }
  // The identity is saved and stored before setSSOAuth(), which announces the sign-in: an observer
  // that asks for storeIdentifier() then gets the new account's name.
  saveUserIdentity(identity);
  identity_ = identity;
  setSSOAuth(std::move(auth));
  return std::nullopt;
}

// Forgets the saved user ID as well, so that savedUserIdentity() finds nothing afterwards. A
// repeated call posts no further notification.
void AppUser::signOut() {
  setSSOAuth(nullptr);
  identity_.reset();
  saveUserIdentity(nullptr);
}

// Null when no ID is saved, or when the service no longer knows the saved account.
std::shared_ptr<SSOIdentity> AppUser::savedUserIdentity() const {
  const auto userID = defaults_->stringForKey(kSavedUserIDKey);
  if (!userID) return nullptr;
  const auto identities = service_->identities();
  const auto it = identities.find(*userID);
  return it == identities.end() ? nullptr : it->second;
}

void AppUser::saveUserIdentity(const std::shared_ptr<SSOIdentity>& identity) {
  // An identity without a user ID is treated like none: the saved key is removed.
  const auto userID = identity ? identity->userID() : std::nullopt;
  if (userID)
    defaults_->setString(kSavedUserIDKey, *userID);
  else
    defaults_->removeObjectForKey(kSavedUserIDKey);
  defaults_->synchronize();
}

std::shared_ptr<VXTHTTPFetcher> AppUser::fetcherWithRequest(const platform::UrlRequest& request) {
  return fetcherService_->fetcherWithRequest(request);
}

// Authorizes one request for scopes of its own. Callers must expect null, and with it a user who
// has been signed out; that includes a call made with no identity.
std::shared_ptr<VXTHTTPFetcher> AppUser::fetcherWithRequest(
    const platform::UrlRequest& request, const std::vector<std::string>& scopes) {
  platform::Error error(kSSOErrorDomain, kSSOErrorIdentityMissing);
  auto auth = identity_ ? service_->authorizationForIdentity(identity_, scopes, &error) : nullptr;
  if (!auth) {
    // A "signed out" state must not keep the account's authorizer on the shared fetchers.
    signOut();
    return nullptr;
  }
  auto fetcher = fetcherService_->fetcherWithRequest(request);
  // Replaces the authorizer on this one fetcher; the shared service keeps its own.
  fetcher->setAuthorizer(std::move(auth));
  return fetcher;
}

std::string AppUser::fileSafeSSOIdentityUserID() const {
  const auto userID = identity_ ? identity_->userID() : std::nullopt;
  return userID.value_or("incognito");
}

// Names the store per account: user ID 42 gives "42.store", and without a user ID it is
// "incognito.store".
std::string AppUser::storeIdentifier() const {
  return fileSafeSSOIdentityUserID() + ".store";
}

std::string AppUser::cacheIdentifier() const {
  return fileSafeSSOIdentityUserID() + ".store.cache";
}

void AppUser::displayError(const platform::Error& error) {
  // Without screens the error is dropped silently.
  if (screens_) screens_->showErrorDialog(error.localizedDescription());
}

void AppUser::accessTokenRefreshFailed(const platform::Notification& notification) {
  const auto* sender = notification.senderAs<SSOAuthorizationImpl>();
  // Failures of other authorizations are ignored. When signed out auth_ is null, the cast gives
  // null and no sender matches.
  if (!sender || sender != dynamic_cast<const SSOAuthorizationImpl*>(auth_.get())) return;
  const auto* reason = notification.userInfoValue<std::string>(kVXTOAuth2ErrorMessageKey);
  // In OAuth 2 this code means that the grant is invalid, expired or revoked, so trying again
  // cannot help. Other failures, such as a lost connection, leave the user signed in.
  if (reason && *reason == "invalid_grant") signOut();
}
