#include "Shared/SSOAuth/SSOService.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <utility>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "Shared/SSOAuth/SSOResources.h"
#include "Shared/SSOAuth/SSOUtilities.h"
#include "internal/SSOAuthSupport.h"
#include "oauth2/VXTOAuth2SignIn.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ProcessInfo.h"
#include "platform/net/UrlError.h"
#include "platform/system/PropertyList.h"
#include "platform/system/UrlLauncher.h"
#include "toolbox/VXTFetcherUserAgent.h"
#include "toolbox/VXTLogger.h"

using sso_auth::bytesOf;

namespace {

using platform::Error;

// "yyyy-MM-dd HH:mm:ssZ", written in UTC.
std::string lastUsedText(double secondsSince1970) {
  const auto seconds = static_cast<std::time_t>(secondsSince1970);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char buffer[40];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S+0000", &parts);
  return buffer;
}

std::optional<double> lastUsedDate(const std::string& text) {
  std::tm parts{};
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S%z", &parts);
  if (!end || *end != '\0') return std::nullopt;
  const long offset = parts.tm_gmtoff;
  return static_cast<double>(timegm(&parts) - offset);
}

Error incorrectStateError(bool withDebugDescription) {
  const char* reason = "Callback received while in incorrect state";
  if (withDebugDescription)
    return SSOError::errorWithCode(kSSOErrorUnexpectedCallback, kSSOAuthErrorInternal, reason);
  return Error(kSSOErrorDomain, kSSOErrorUnexpectedCallback,
               {{Error::kLocalizedDescriptionKey, std::string(reason)}});
}

Error unexpectedAdviceError() {
  return SSOError::errorWithCode(kSSOErrorUnexpectedResponse, kSSOAuthErrorUnexpectedResponse,
                                 "Received unexpected advice code.");
}

Error mismatchedEmailError(const std::optional<std::string>& signedIn,
                           const std::optional<std::string>& expected) {
  return Error(
      kSSOErrorDomain, kSSOErrorMismatchedEmail,
      {{Error::kLocalizedDescriptionKey,
        platform::format(SSOResources::resources().stringForID(kSSOAuthErrorMismatchedEmail),
                         signedIn, expected)}});
}

std::string appDisplayName() {
  const auto& bundle = platform::Bundle::main();
  const auto fromInfo = bundle.infoString("CFBundleDisplayName");
  const std::string localized =
      bundle.localizedString("CFBundleDisplayName", fromInfo.value_or(""), "InfoPlist");
  if (!localized.empty() && (fromInfo || localized != "CFBundleDisplayName")) return localized;
  return platform::ProcessInfo::processName().value_or("");
}

VXTOAuth2FormFields queryFields(const platform::Url& url) {
  return VXTOAuth2Authentication::dictionaryWithResponseString(url.query().value_or(""))
      .value_or(VXTOAuth2FormFields());
}

std::optional<std::string> fieldOf(const VXTOAuth2FormFields& fields, const char* key) {
  const auto it = fields.find(key);
  return it == fields.end() ? std::nullopt : std::optional(it->second);
}

template <class Callback, class... Args>
void callBackLater(Callback callback, Args... args) {
  if (!callback) return;
  platform::DispatchQueue::main()->async(
      [callback = std::move(callback), args...] { callback(args...); });
}

}  // namespace

// Class operations

std::string SSOService::deviceIdentifier() {
  return SSOKeychain::generatedDeviceIdentifier();
}

std::shared_ptr<VXTHTTPFetcher> SSOService::fetcherWithRequest(
    const std::optional<platform::UrlRequest>& request,
    const std::shared_ptr<SSOConfiguration>& configuration) {
  std::shared_ptr<VXTHTTPFetcher> fetcher;
  const auto service = configuration ? configuration->fetcherService() : nullptr;
  if (service && request) {
    fetcher = service->fetcherWithRequest(*request);
    fetcher->setAuthorizer(nullptr);
  } else {
    fetcher = VXTHTTPFetcher::fetcherWithRequest(request);
  }
  fetcher->setProperty(kFetcherPropertyKey, true);
  if (const auto mutableRequest = fetcher->mutableRequest())
    mutableRequest->setValueForHeader("User-Agent", VXTFetcherBundleAgentString() + " " +
                                                        kLibraryAgentTag + " " +
                                                        VXTFetcherPlatformString() + " (gzip)");
  return fetcher;
}

bool SSOService::isSSOFetcher(const VXTHTTPFetcher& fetcher) {
  const auto value = fetcher.propertyForKey(kFetcherPropertyKey);
  const auto* flag = std::any_cast<bool>(&value);
  return flag && *flag;
}

Error SSOService::errorForCancel() {
  return Error(kSSOErrorDomain, kSSOErrorCanceled);
}

std::optional<Error> SSOService::errorFromAuthAdvice(const SSOAuthAdvice& advice) {
  if (!advice.error()) return std::nullopt;
  const bool invalidToken = *advice.error() == "invalid_token";
  Error::UserInfo userInfo{
      {Error::kLocalizedDescriptionKey,
       SSOResources::resources().stringForID(invalidToken ? kSSOAuthErrorAccountUnknownError
                                                          : kSSOAuthErrorUnexpectedResponse)},
      {"OAuth2ErrorCode", *advice.error()}};
  if (advice.errorDescription())
    userInfo["AuthAdviceErrorDescription"] = *advice.errorDescription();
  if (advice.errorURI())
    userInfo[platform::UrlError::kFailingUrlStringKey] = advice.errorURI()->absoluteString();
  return Error(kSSOErrorDomain, invalidToken ? kSSOErrorInvalidToken : kSSOErrorUnexpectedResponse,
               std::move(userInfo));
}

// Creation

std::shared_ptr<SSOService> SSOService::create(std::shared_ptr<SSOConfiguration> configuration) {
  auto service = std::make_shared<SSOService>(PassKey(), std::move(configuration));
  service->start();
  return service;
}

SSOService::SSOService(PassKey, std::shared_ptr<SSOConfiguration> configuration)
    : configuration_(std::move(configuration)) {
  PLATFORM_ASSERT(configuration_ != nullptr, "configuration is mandatory");
}

void SSOService::start() {
  std::weak_ptr<SSOService> weakSelf = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(platform::kApplicationWillEnterForegroundNotification,
                                          [weakSelf](const platform::Notification&) {
                                            if (const auto self = weakSelf.lock()) {
                                              std::lock_guard lock(self->mutex_);
                                              self->areIdentitiesStale_ = true;
                                            }
                                          }));
  observers_.push_back(center.addObserver(kVXTOAuth2AccessTokenRefreshFailedNotification,
                                          [weakSelf](const platform::Notification& notification) {
                                            if (const auto self = weakSelf.lock())
                                              self->accessTokenRefreshFailed(notification);
                                          }));
  observers_.push_back(center.addObserver(kSSOAuthIdentityListDidChangeNotification,
                                          [weakSelf](const platform::Notification& notification) {
                                            const auto self = weakSelf.lock();
                                            if (!self || notification.sender() == self.get())
                                              return;
                                            std::lock_guard lock(self->mutex_);
                                            self->areIdentitiesStale_ = true;
                                          }));
  profileSource_ = SSOProfileSource::create(weakSelf);
}

std::shared_ptr<SSOConfiguration> SSOService::configuration() const {
  std::lock_guard lock(mutex_);
  return configuration_;
}

void SSOService::setConfiguration(std::shared_ptr<SSOConfiguration> configuration) {
  std::lock_guard lock(mutex_);
  configuration_ = std::move(configuration);
}

void SSOService::setScreens(std::shared_ptr<SSOSignInScreens> screens) {
  std::lock_guard lock(mutex_);
  screens_ = std::move(screens);
}

std::shared_ptr<ExternalAuthState> SSOService::externalAuthState() const {
  std::lock_guard lock(mutex_);
  return externalAuthState_;
}

void SSOService::setExternalAuthState(std::shared_ptr<ExternalAuthState> state) {
  std::lock_guard lock(mutex_);
  externalAuthState_ = std::move(state);
}

bool SSOService::isSigningInWithController() const {
  std::lock_guard lock(mutex_);
  return isSigningInWithController_;
}

std::shared_ptr<SSOIdentityPrivate> SSOService::privateIdentity(const Identity& identity) {
  PLATFORM_ASSERT(identity != nullptr, "identity is mandatory");
  auto result = std::dynamic_pointer_cast<SSOIdentityPrivate>(identity);
  PLATFORM_ASSERT(result != nullptr, "identity should be SSOIdentityPrivate");
  return result;
}

// The identity table

bool SSOService::areIdentitiesStale() const {
  std::lock_guard lock(mutex_);
  return areIdentitiesStale_ || platform::ApplicationLifecycle::shared().isInBackground();
}

SSOService::Identities SSOService::identitiesWithError(Error* error) {
  std::vector<std::string> added;
  std::vector<std::string> removed;
  Identities table;
  {
    std::lock_guard lock(mutex_);
    if (!areIdentitiesStale()) return identities_;
    Error readError(kSSOKeychainErrorDomain, 0);
    auto stored = SSOKeychain::identitiesForConfiguration(configuration_, &readError);
    if (!stored && readError.code() != platform::kKeychainItemNotFound) {
      if (error) *error = readError;
      return identities_;
    }
    const Identities fresh = stored.value_or(Identities());
    for (auto it = identities_.begin(); it != identities_.end();) {
      const auto found = fresh.find(it->first);
      if (found != fresh.end() && found->second->hasValidAuth()) {
        it->second->setAuth(found->second->auth());
        ++it;
      } else {
        it->second->setSignedIn(false);
        removed.push_back(it->first);
        it = identities_.erase(it);
      }
    }
    for (const auto& [userID, identity] : fresh) {
      if (identities_.count(userID) || !identity->hasValidAuth()) continue;
      identities_[userID] = identity;
      added.push_back(userID);
    }
    areIdentitiesStale_ = false;
    table = identities_;
  }
  postIdentityListChange(added, removed);
  return table;
}

SSOService::Identities SSOService::identities() {
  return identitiesWithError(nullptr);
}

void SSOService::postIdentityListChange(const std::vector<std::string>& added,
                                        const std::vector<std::string>& removed) {
  if (added.empty() && removed.empty()) return;
  platform::Notification::UserInfo userInfo;
  if (!added.empty()) userInfo[kSSOUserIDsAddedKey] = added;
  if (!removed.empty()) userInfo[kSSOUserIDsRemovedKey] = removed;
  platform::NotificationCenter::defaultCenter().post(kSSOAuthIdentityListDidChangeNotification,
                                                     this, std::move(userInfo));
}

std::shared_ptr<SSOIdentityPrivate> SSOService::identityForHashedUserID(
    const std::string& hashedUserID) {
  for (const auto& [userID, identity] : identities())
    if (identity->hashedUserID() == hashedUserID) return identity;
  return nullptr;
}

std::optional<std::string> SSOService::hashedUserIDForIdentity(const SSOIdentity& identity) const {
  if (const auto* known = dynamic_cast<const SSOIdentityPrivate*>(&identity))
    return known->hashedUserID();
  const auto userID = identity.userID();
  return userID ? std::optional(SSOUtilities::hashedString(*userID)) : std::nullopt;
}

std::vector<std::shared_ptr<SSOIdentityPrivate>> SSOService::identitiesSortedForDisplay() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<SSOIdentityPrivate>> sorted;
  for (const auto& [userID, identity] : identitiesWithError(nullptr)) sorted.push_back(identity);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a->displayIndex() < b->displayIndex();
  });
  return sorted;
}

std::vector<std::shared_ptr<SSOIdentityPrivate>> SSOService::identitiesSortedBySelectionDate() {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::shared_ptr<SSOIdentityPrivate>, std::optional<double>>> dated;
  for (const auto& [userID, identity] : identitiesWithError(nullptr))
    dated.emplace_back(identity, lastUsedDateForIdentity(*identity));
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
    if (a.second && b.second) return *a.second > *b.second;
    return a.second.has_value() && !b.second.has_value();
  });
  std::vector<std::shared_ptr<SSOIdentityPrivate>> sorted;
  for (auto& entry : dated) sorted.push_back(std::move(entry.first));
  return sorted;
}

std::shared_ptr<SSOIdentityPrivate> SSOService::recentlySelectedIdentity() {
  const auto sorted = identitiesSortedBySelectionDate();
  return sorted.empty() ? nullptr : sorted.front();
}

bool SSOService::isValidUserID(const std::optional<std::string>& userID) {
  if (!userID) return false;
  Error error(kSSOKeychainErrorDomain, 0);
  if (identitiesWithError(&error).count(*userID)) return true;
  // A locked keychain in the background says nothing about the identity: it stays valid.
  return error.code() != 0 && platform::ApplicationLifecycle::shared().isInBackground();
}

bool SSOService::isValidIdentity(const Identity& identity) {
  return identity && isValidUserID(identity->userID());
}

bool SSOService::hasSignedInIdentity(const Identity& identity, Error* error) {
  if (identity && identity->isSignedIn() && isValidIdentity(identity)) return true;
  if (error)
    *error = SSOError::errorWithCode(kSSOErrorIdentityNotSignedIn, kSSOAuthErrorInternal,
                                     "SSOIdentity must be signed in before being used");
  return false;
}

// Selection record

std::optional<double> SSOService::lastUsedDateForIdentity(const SSOIdentity& identity) const {
  const auto data = SSOKeychain::optionalDataForKey(kLastUsedDataKey, &identity);
  if (!data) return std::nullopt;
  return lastUsedDate(std::string(data->begin(), data->end()));
}

std::optional<platform::Json> SSOService::storedAppTable(const SSOIdentity& identity) const {
  const auto data = SSOKeychain::optionalDataForKey(kAppTableDataKey, &identity);
  if (!data) return std::nullopt;
  auto table = platform::PropertyList::read(*data);
  if (!table || !table->is_object()) return std::nullopt;
  return table;
}

void SSOService::storeAppTable(const platform::Json& table, const SSOIdentity& identity) const {
  if (const auto data = platform::PropertyList::writeBinary(table))
    SSOKeychain::setOptionalData(*data, kAppTableDataKey, &identity, nullptr);
}

std::optional<platform::Json> SSOService::appTableForIdentity(const SSOIdentity& identity) const {
  auto table = storedAppTable(identity);
  if (!table) return std::nullopt;
  // Only the answer leaves out the apps that are not here; the stored table keeps them, for
  // the devices where they are.
  const auto launcher = platform::UrlLauncher::shared();
  for (auto it = table->begin(); it != table->end();) {
    if (launcher->canOpenUrl(it.key() + "://"))
      ++it;
    else
      it = table->erase(it);
  }
  return table;
}

void SSOService::markIdentityAsSelected(const SSOIdentity& identity) {
  SSOKeychain::setOptionalData(bytesOf(lastUsedText(platform::Clock::shared()->now())),
                               kLastUsedDataKey, &identity, nullptr);
  const auto scheme = configuration()->schemeForAuthenticationCallback();
  if (!scheme) return;
  auto table = storedAppTable(identity).value_or(platform::Json::object());
  table[*scheme] = {{"name", appDisplayName()},
                    {"identifier", platform::Bundle::main().bundleIdentifier().value_or("")}};
  storeAppTable(table, identity);
}

void SSOService::markIdentityAsUnselected(const SSOIdentity& identity) {
  auto table = storedAppTable(identity);
  const auto scheme = configuration()->schemeForAuthenticationCallback();
  if (!table || !scheme) return;
  table->erase(*scheme);
  storeAppTable(*table, identity);
}

void SSOService::clearFileCache() {
  profileSource_->removeProfileFileCache();
}

// Signing in

void SSOService::markIdentityAsSignedIn(const std::shared_ptr<SSOIdentityPrivate>& identity,
                                        bool updateAuthAdvice) {
  if (updateAuthAdvice) identity->setAuthAdviceCleared(true);
  identity->setSignedIn(true);
  profileSource_->fetchProfileForIdentity(
      identity, true,
      [identity](const std::shared_ptr<SSOIdentity>&, const SSOProfileSource::Profile& profile,
                 const std::optional<Error>& error) {
        if (error || !profile) return;
        const auto name = SSOProfileSource::primaryDisplayNameForProfile(*profile);
        if (!name || name->empty()) return;
        identity->setUserFullName(name);
        SSOKeychain::setOptionalData(bytesOf(*name), kFullNameDataKey, identity.get(), nullptr);
      });
}

void SSOService::signInIdentity(const Identity& identity, IdentityCallback callback) {
  const auto known = privateIdentity(identity);
  if (!callback) callback = [](const Identity&, const std::optional<Error>&) {};
  if (known->isAuthAdviceCleared()) {
    markIdentityAsSignedIn(known, false);
    callback(known, std::nullopt);
    return;
  }
  std::weak_ptr<SSOService> weakSelf = weak_from_this();
  known->requestAuthAdviceReauthenticating(
      std::nullopt, [weakSelf, known, callback](const std::shared_ptr<SSOAuthAdvice>& advice,
                                                const std::optional<Error>& error) {
        const auto self = weakSelf.lock();
        if (!self) return;
        if (error) {
          callback(nullptr, error);
          return;
        }
        if (const auto adviceError = errorFromAuthAdvice(*advice)) {
          callback(nullptr, adviceError);
          return;
        }
        switch (advice->adviceCode()) {
          case SSOAuthAdvice::kKeychain:
            known->setAuthAdviceCleared(true);
            self->markIdentityAsSignedIn(known, false);
            callback(known, std::nullopt);
            return;
          case SSOAuthAdvice::kExternal:
            if (advice->URI() && known->userID()) {
              self->openBrowserSignIn(ExternalAuthState::withUserID(*known->userID(), callback),
                                      *advice->URI());
              return;
            }
            break;
          default:
            break;
        }
        // The server decides the advice: an answer this road cannot take is its fault, not ours.
        VXTLogger::sharedLogger()->logFuncError(
            __func__, "adviceCode must be EXTERNAL or KEYCHAIN for %@.", known->description());
        callback(nullptr, unexpectedAdviceError());
      });
}

void SSOService::openBrowserSignIn(const std::shared_ptr<ExternalAuthState>& state,
                                   const platform::Url& uri) {
  // A state the keychain cannot keep could never be completed by a fresh launch: the sign-in
  // fails now, with the keychain's reason, instead of after a round through the browser.
  if (const auto error = state->saveState()) {
    VXTLogger::sharedLogger()->logFuncError(__func__, "Unable to keep the browser sign-in: %ld",
                                            error->code());
    state->signInCallback()(nullptr, error);
    return;
  }
  setExternalAuthState(state);
  platform::Error error(platform::UrlLauncher::kErrorDomain, platform::UrlLauncher::kNotStarted);
  if (openURL(state->urlCarryingNonce(uri).absoluteString(), &error)) return;
  // No browser came up, so no callback URL will come back: the sign-in fails with the reason.
  ExternalAuthState::clearState();
  setExternalAuthState(nullptr);
  state->signInCallback()(nullptr, error);
}

void SSOService::signInWithController(PresentViewController present, IdentityCallback callback) {
  signInWithController(std::move(present), std::nullopt, std::move(callback));
}

void SSOService::signInWithController(PresentViewController present,
                                      const std::optional<std::string>& userEmail,
                                      IdentityCallback callback) {
  std::shared_ptr<SSOSignInScreens> screens;
  {
    std::lock_guard lock(mutex_);
    if (isSigningInWithController_) return;
    isSigningInWithController_ = true;
    screens = screens_;
  }
  PLATFORM_ASSERT(present != nullptr, "presentViewController block should not be nil.");
  PLATFORM_ASSERT(screens != nullptr, "The sign-in screens must be set before signing in.");
  // The flow ends once: a failure dialog ends it, and so does the page that its end takes away
  // (or the user closing the page before the advice is in).
  const auto ended = std::make_shared<bool>(false);
  callback = [ended, callback = std::move(callback)](const Identity& identity,
                                                     const std::optional<Error>& error) {
    if (std::exchange(*ended, true)) return;
    if (callback) callback(identity, error);
  };
  const auto configuration = this->configuration();
  const auto identity = SSOIdentityPrivate::create(configuration);
  std::weak_ptr<SSOService> weakSelf = weak_from_this();
  const auto controller = screens->signInControllerWithConfiguration(
      configuration,
      [weakSelf, identity, userEmail, callback](
          SSOSignInController&, const std::shared_ptr<VXTOAuth2Authentication>& authentication,
          const std::optional<Error>& error) {
        if (const auto self = weakSelf.lock())
          self->embeddedSignInFinished(identity, authentication, error, userEmail, callback);
      });
  if (const auto signIn = controller->signIn()) {
    signIn->authentication()->setFetcherService(configuration->fetcherService());
    signIn->setShouldUseLoginScope(true);
  }
  present(controller);
  identity->requestAuthAdviceReauthenticating(
      userEmail,
      [weakSelf, controller, userEmail, callback, ended](
          const std::shared_ptr<SSOAuthAdvice>& advice, const std::optional<Error>& error) {
        const auto self = weakSelf.lock();
        if (!self) return;
        if (*ended) {
          // The user left before the advice came: nothing more to show or open.
          std::lock_guard lock(self->mutex_);
          self->isSigningInWithController_ = false;
          return;
        }
        self->adviceArrivedForNewAccount(advice, error, controller, userEmail, callback);
      });
}

void SSOService::adviceArrivedForNewAccount(const std::shared_ptr<SSOAuthAdvice>& advice,
                                            const std::optional<Error>& error,
                                            const std::shared_ptr<SSOSignInController>& controller,
                                            const std::optional<std::string>& userEmail,
                                            const IdentityCallback& callback) {
  {
    std::lock_guard lock(mutex_);
    isSigningInWithController_ = false;
  }
  auto& resources = SSOResources::resources();
  const auto cancel = [callback] { callback(nullptr, errorForCancel()); };
  if (error) {
    showDialog(resources.stringForID(kSSOAuthErrorNetworkError), error->localizedDescription(),
               cancel);
    return;
  }
  if (errorFromAuthAdvice(*advice)) {
    showDialog(resources.stringForID(kSSOAuthErrorServerError), std::nullopt, cancel);
    return;
  }
  if (advice->adviceCode() == SSOAuthAdvice::kEmbedded) {
    if (const auto signIn = controller->signIn(); signIn && advice->URI())
      signIn->setAuthorizationURL(advice->URI());
    controller->beginSignIn();
    return;
  }
  // A browser road needs its verifier to exchange the code that comes back.
  if (advice->adviceCode() == SSOAuthAdvice::kExternal && advice->verifier() && advice->URI()) {
    openBrowserSignIn(ExternalAuthState::withVerifier(*advice->verifier(), userEmail, callback),
                      *advice->URI());
    return;
  }
  VXTLogger::sharedLogger()->logFuncError(__func__,
                                          "adviceCode must be EXTERNAL or EMBEDDED for %d.",
                                          static_cast<int>(advice->adviceCode()));
  callback(nullptr, unexpectedAdviceError());
}

void SSOService::embeddedSignInFinished(
    const std::shared_ptr<SSOIdentityPrivate>& identity,
    const std::shared_ptr<VXTOAuth2Authentication>& authentication,
    const std::optional<Error>& error, const std::optional<std::string>& userEmail,
    const IdentityCallback& callback) {
  if (error) {
    const bool closed =
        error->domain() == kVXTOAuth2ErrorDomain && error->code() == kVXTOAuth2ErrorWindowClosed;
    callback(nullptr, closed ? errorForCancel() : *error);
    return;
  }
  identity->setAuth(authentication);
  if (authentication) authentication->setScope(VXTOAuth2SignIn::accountLoginScope());
  finishCodeSignIn(identity, userEmail, callback);
}

void SSOService::finishCodeSignIn(const std::shared_ptr<SSOIdentityPrivate>& identity,
                                  const std::optional<std::string>& expectedEmail,
                                  const IdentityCallback& callback) {
  if (expectedEmail && !SSOUtilities::isEmail(expectedEmail, identity->userEmail())) {
    callback(nullptr, mismatchedEmailError(identity->userEmail(), expectedEmail));
    return;
  }
  std::shared_ptr<SSOIdentityPrivate> output;
  Error error(kSSOErrorDomain, 0);
  if (writeAndAuthorizeIdentity(identity, &output, &error))
    callback(output, std::nullopt);
  else
    callback(nullptr, error);
}

void SSOService::reauthenticateIdentity(const Identity& identity, PresentViewController present,
                                        IdentityCallback callback) {
  const auto known = privateIdentity(identity);
  known->setSignedIn(false);
  known->setAuthAdviceCleared(false);
  reauthenticateUser(known->userEmail(), std::move(present), std::move(callback));
}

void SSOService::reauthenticateUser(const std::optional<std::string>& userEmail,
                                    PresentViewController present, IdentityCallback callback) {
  PLATFORM_ASSERT(userEmail.has_value(), "userEmail is mandatory");
  signInWithController(std::move(present), userEmail, std::move(callback));
}

bool SSOService::writeAndAuthorizeIdentity(const std::shared_ptr<SSOIdentityPrivate>& identity,
                                           std::shared_ptr<SSOIdentityPrivate>* outputIdentity,
                                           Error* error) {
  PLATFORM_ASSERT(outputIdentity != nullptr, "Output is mandatory");
  if (!SSOKeychain::writeIdentity(*identity, error)) return false;
  bool isNew = false;
  std::shared_ptr<SSOIdentityPrivate> output;
  const auto userID = identity->userID().value_or("");
  {
    std::lock_guard lock(mutex_);
    if (const auto it = identities_.find(userID); it != identities_.end()) {
      it->second->setAuth(identity->auth());
      output = it->second;
    } else {
      if (identity->displayIndex() == SSOIdentityPrivate::kUnsetDisplayIndex) {
        int32_t largest = 0;
        for (const auto& [id, known] : identities_)
          if (known->displayIndex() != SSOIdentityPrivate::kUnsetDisplayIndex)
            largest = std::max(largest, known->displayIndex());
        identity->setDisplayIndex(largest + 1);
      }
      identities_[userID] = identity;
      output = identity;
      isNew = true;
    }
  }
  markIdentityAsSignedIn(output, true);
  if (isNew) postIdentityListChange({userID}, {});
  *outputIdentity = output;
  return true;
}

// The browser's return

bool SSOService::isCallbackURL(const std::string& url) const {
  const auto callback = configuration()->callbackURLString();
  return callback && url.starts_with(*callback);
}

bool SSOService::applicationDidFinishLaunchingWithOptions(
    const std::optional<std::string>& launchURL, IdentityCallback callback) {
  if (!launchURL || !ExternalAuthState::isInProgress() || !isCallbackURL(*launchURL)) return false;
  const auto url = platform::Url::parse(*launchURL);
  if (!url) return false;
  if (!callback) callback = [](const Identity&, const std::optional<Error>&) {};
  const auto state = ExternalAuthState::fromPreferences(std::move(callback));
  if (refusesForgedCallback(*url, *state)) {
    // The real callback comes to the running app.
    if (!externalAuthState()) setExternalAuthState(state);
    return true;
  }
  ExternalAuthState::clearState();
  continueAuthenticationForURL(*url, state);
  return true;
}

bool SSOService::applicationOpenURL(const std::string& url,
                                    const std::optional<std::string>& /*sourceApplication*/,
                                    const std::optional<platform::Json>& /*annotation*/) {
  const auto state = externalAuthState();
  if (!state || !isCallbackURL(url)) return false;
  const auto parsed = platform::Url::parse(url);
  if (!parsed) return false;
  if (refusesForgedCallback(*parsed, *state)) return true;
  ExternalAuthState::clearState();
  setExternalAuthState(nullptr);
  continueAuthenticationForURL(*parsed, state);
  return true;
}

bool SSOService::refusesForgedCallback(const platform::Url& url,
                                       const ExternalAuthState& state) const {
  // Anyone may open the app's scheme: a callback without the nonce of the sign-in in progress
  // must not end it, or it would cancel the user's sign-in. An expired state ends either way.
  if (state.hasExpired() ||
      state.matchesCallbackNonce(fieldOf(queryFields(url), ExternalAuthState::kNonceField)))
    return false;
  // The nonces are secrets and the query may hold a code: only the rest is logged.
  VXTLogger::sharedLogger()->logFuncError(
      __func__, "Refused a callback URL that is not of the sign-in in progress: %@://%@%@",
      url.scheme(), url.host(), url.path());
  return true;
}

void SSOService::continueAuthenticationForURL(const platform::Url& url,
                                              const std::shared_ptr<ExternalAuthState>& state) {
  const auto fields = queryFields(url);
  const auto field = [&fields](const char* key) { return fieldOf(fields, key); };
  const auto& callback = state->signInCallback();
  const auto login = field("login");
  // Only the sign-in this app started, and only while it is recent, may come back.
  if (state->hasExpired() || !state->matchesCallbackNonce(field(ExternalAuthState::kNonceField))) {
    VXTLogger::sharedLogger()->logFuncError(
        __func__, "Refused a callback URL of an unknown or expired sign-in: %@://%@%@",
        url.scheme(), url.host(), url.path());
    callback(nullptr, incorrectStateError(true));
    return;
  }

  if (login == "code") {
    if (!state->verifier()) {
      callback(nullptr, incorrectStateError(true));
      return;
    }
    const auto identity = SSOIdentityPrivate::create(configuration());
    std::weak_ptr<SSOService> weakSelf = weak_from_this();
    identity->authenticateWithCode(field("code").value_or(""), *state->verifier(),
                                   [weakSelf, identity, state](const std::optional<Error>& error) {
                                     const auto self = weakSelf.lock();
                                     if (!self) return;
                                     if (error) {
                                       state->signInCallback()(nullptr, error);
                                       return;
                                     }
                                     self->finishCodeSignIn(identity, state->expectedEmail(),
                                                            state->signInCallback());
                                   });
    return;
  }
  if (login == "keychain") {
    if (!state->userID()) {
      callback(nullptr, incorrectStateError(false));
      return;
    }
    const auto table = identities();
    const auto it = table.find(*state->userID());
    if (it == table.end()) {
      callback(nullptr, incorrectStateError(true));
      return;
    }
    markIdentityAsSignedIn(it->second, false);
    callback(it->second, std::nullopt);
    return;
  }
  // The URL comes from outside the app: an unknown form is refused, not fatal. Its query may
  // hold a code, so only the rest is logged.
  VXTLogger::sharedLogger()->logFuncError(__func__, "Unable to handle URL: %@://%@%@", url.scheme(),
                                          url.host(), url.path());
  callback(nullptr, incorrectStateError(true));
}

// Forgetting

std::shared_ptr<VXTHTTPFetcher> SSOService::forgetIdentity(const Identity& identity,
                                                           ErrorCallback callback) {
  const auto known = privateIdentity(identity);
  if (!callback) callback = [](const std::optional<Error>&) {};
  const auto userID = known->userID();
  if (!userID) {
    callBackLater(callback, std::optional<Error>());
    return nullptr;
  }
  const auto stored = SSOKeychain::identitiesForConfiguration(configuration(), nullptr);
  bool keychainHeld = false;
  if (stored)
    if (const auto it = stored->find(*userID); it != stored->end())
      keychainHeld = it->second->isEqual(*known);
  std::weak_ptr<SSOService> weakSelf = weak_from_this();
  return known->revokeToken(
      [weakSelf, known, keychainHeld, callback](const std::optional<Error>& error) {
        if (const auto self = weakSelf.lock())
          self->revocationFinished(known, keychainHeld, error, callback);
      });
}

void SSOService::revocationFinished(const std::shared_ptr<SSOIdentityPrivate>& identity,
                                    bool keychainHeld, const std::optional<Error>& error,
                                    const ErrorCallback& callback) {
  if (error) {
    callback(error);
    return;
  }
  const auto userID = identity->userID().value_or("");
  std::optional<Error> keychainError;
  bool removed = false;
  {
    std::lock_guard lock(mutex_);
    identity->setSignedIn(false);
    if (keychainHeld) {
      SSOKeychain::removeAllOptionalDataForIdentity(identity.get());
      Error removal(kSSOKeychainErrorDomain, 0);
      if (!SSOKeychain::removeIdentity(*identity, &removal) &&
          removal.domain() == kSSOKeychainErrorDomain &&
          removal.code() != platform::kKeychainItemNotFound &&
          removal.code() != platform::kKeychainBadParameter)
        keychainError = removal;
    }
    if (!keychainError) {
      identity->setDisplayIndex(SSOIdentityPrivate::kUnsetDisplayIndex);
      if (const auto it = identities_.find(userID);
          it != identities_.end() && it->second->isEqual(*identity)) {
        identities_.erase(it);
        profileSource_->removeCachedDataForIdentity(identity);
        removed = true;
      }
    }
  }
  // Called back only once the lock is left, so that the callback may use the service.
  if (keychainError) {
    callback(keychainError);
    return;
  }
  callback(std::nullopt);
  if (removed) postIdentityListChange({}, {userID});
}

void SSOService::accessTokenRefreshFailed(const platform::Notification& notification) {
  const auto* reason = notification.userInfoValue<std::string>(kVXTOAuth2ErrorMessageKey);
  if (!reason || *reason != "invalid_grant") return;
  std::shared_ptr<SSOIdentity> identity;
  if (const auto* authorization = notification.senderAs<SSOAuthorizationImpl>()) {
    identity = authorization->identity();
  } else if (const auto* authentication = notification.senderAs<VXTOAuth2Authentication>()) {
    std::lock_guard lock(mutex_);
    for (const auto& [userID, known] : identities_)
      if (known->auth().get() == authentication) identity = known;
  }
  if (!identity) return;
  std::weak_ptr<SSOService> weakSelf = weak_from_this();
  platform::DispatchQueue::main()->async([weakSelf, identity] {
    if (const auto self = weakSelf.lock()) self->forgetIdentity(identity, nullptr);
  });
}

// Authorizers and tokens

std::shared_ptr<SSOAuthorizationImpl> SSOService::authorizationForIdentity(
    const Identity& identity, const std::vector<std::string>& scopes, Error* error) {
  if (!hasSignedInIdentity(identity, error)) return nullptr;
  auto authorization = SSOAuthorizationImpl::create(privateIdentity(identity), scopes);
  authorization->setFetcherService(configuration()->fetcherService());
  return authorization;
}

void SSOService::requestAuthenticationWithIdentity(const Identity& identity,
                                                   const std::vector<std::string>& scopes,
                                                   AuthorizationCallback callback) {
  Error error(kSSOErrorDomain, 0);
  const auto authorization = authorizationForIdentity(identity, scopes, &error);
  if (callback) callback(authorization, authorization ? std::nullopt : std::optional<Error>(error));
}

void SSOService::requestAccessTokenWithIdentity(const Identity& identity,
                                                const std::vector<std::string>& scopes,
                                                AccessTokenCallback callback) {
  if (!callback) callback = [](const auto&, const auto&, const auto&) {};
  Error error(kSSOErrorDomain, 0);
  if (!hasSignedInIdentity(identity, &error)) {
    callback(std::nullopt, std::nullopt, error);
    return;
  }
  privateIdentity(identity)->requestAccessTokenForScopes(scopes, std::move(callback));
}

void SSOService::requestServiceTokenWithIdentity(const Identity& identity,
                                                 const std::optional<std::string>& service,
                                                 ServiceTokenCallback callback) {
  if (!callback) callback = [](const auto&, const auto&) {};
  Error error(kSSOErrorDomain, 0);
  if (!hasSignedInIdentity(identity, &error)) {
    callback(std::nullopt, error);
    return;
  }
  privateIdentity(identity)->requestTokenForService(service, std::move(callback));
}

void SSOService::requestTokenAuthURLForIdentity(const Identity& identity,
                                                const std::optional<std::string>& targetURL,
                                                const std::optional<std::string>& service,
                                                const std::optional<std::string>& source,
                                                URLCallback callback) {
  if (!callback) callback = [](const auto&, const auto&) {};
  Error error(kSSOErrorDomain, 0);
  if (!hasSignedInIdentity(identity, &error)) {
    callback(std::nullopt, error);
    return;
  }
  privateIdentity(identity)->requestTokenAuthURL(targetURL, service, source, std::move(callback));
}

void SSOService::requestAuthorizationCodeWithIdentity(
    const Identity& identity, const std::string& scopes, const std::string& clientID,
    const std::string& applicationID, const SSOIdentityPrivate::ExtraParameters& extra,
    CodeCallback callback) {
  if (!callback) callback = [](const auto&, const auto&, const auto&) {};
  Error error(kSSOErrorDomain, 0);
  if (!hasSignedInIdentity(identity, &error)) {
    callback(std::nullopt, std::nullopt, error);
    return;
  }
  const auto authorizer =
      authorizationForIdentity(identity, {VXTOAuth2SignIn::accountLoginScope()}, &error);
  if (!authorizer) {
    callBackLater(callback, std::optional<std::string>(), std::optional<platform::Json>(),
                  std::optional<Error>(error));
    return;
  }
  privateIdentity(identity)->requestAuthorizationCodeForScopesString(
      scopes, authorizer, clientID, applicationID, extra, std::move(callback));
}

// Platform

void SSOService::showDialog(const std::string& title, const std::optional<std::string>& subtitle,
                            std::function<void()> dismissed) {
  std::shared_ptr<SSOSignInScreens> screens;
  {
    std::lock_guard lock(mutex_);
    screens = screens_;
  }
  if (screens)
    screens->showErrorDialog(title, subtitle, std::move(dismissed));
  else
    dismissed();
}

bool SSOService::openURL(const std::string& url, platform::Error* error) {
  if (const auto& willOpen = configuration()->willOpenURLBlock()) willOpen(url);
  return platform::UrlLauncher::shared()->openUrl(url, error);
}
