/*
 * Holds one account's OAuth credentials and sends the requests made with them. Most request
 * methods collect form fields, get a retrying fetcher from fetcherFor and start it through
 * beginJSON, which hands over either a JSON object or an error that the method turns into its
 * callback's arguments. The service token and browser URL requests go through
 * VXTOAuth2SignInInternal instead. keychainItem and the create overload taking an item are
 * inverses: one writes the three account fields as form text, the other reads them back. mutex_
 * guards the authentication pointer, names, pending callback and caches; it is not recursive, so
 * no method calls a locking accessor while holding it.
 */
#include "Shared/SSOAuth/SSOIdentityPrivate.h"

#include <cstdlib>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/SSOUtilities.h"
#include "Shared/SSOAuth/SSOVXTOAuth2SignIn.h"
#include "internal/SSOAuthSupport.h"
#include "oauth2/VXTOAuth2SignInInternal.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/UserDefaults.h"
#include "platform/system/DeviceFacts.h"
#include "platform/system/UrlLauncher.h"

using sso_auth::bytesOf;
using sso_auth::textOf;

namespace {

// These three names are the stored format: keychainItem writes them and create looks them up.
// Renaming one would make items already in the keychain load as signed-out identities.
constexpr const char* kRefreshTokenField = "refreshToken";
constexpr const char* kUserEmailField = "userEmail";
constexpr const char* kUserIDField = "userID";
constexpr const char* kLibraryVersion = "1.0";
constexpr double kRequestMaxRetryInterval = 15.0;
// Tokens are used for 0.9 of their lifetime; 3240 s when the server names none.
constexpr double kTokenLifetimeShare = 0.9;
// This is 0.9 of 3600 s, so the share is already applied and must not be multiplied in again.
constexpr double kDefaultTokenLifetime = 3240;

bool isNonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty();
}

// A missing key and a value of another type both give nullopt, so callers handle one failure case.
// An empty string is still returned as a value.
std::optional<std::string> stringIn(const platform::Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A number, or a text holding one.
std::optional<double> numberIn(const platform::Json& json, const char* key) {
  // Absence has to stay distinct from zero: requestToken falls back to the default lifetime only
  // on nullopt.
  const auto it = json.find(key);
  if (it == json.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  // strtod reads the leading number, so "3600" gives 3600, while text that does not begin with a
  // number gives 0 rather than nullopt.
  if (it->is_string()) return std::strtod(it->get<std::string>().c_str(), nullptr);
  return std::nullopt;
}

// Gives nullopt when the text is not a valid URL, which is why callers pass an optional request on
// to fetcherFor.
std::optional<platform::UrlRequest> formRequest(const std::string& urlText) {
  const auto url = platform::Url::parse(urlText);
  if (!url) return std::nullopt;
  platform::UrlRequest request(*url);
  request.setValueForHeader("Content-Type", "application/x-www-form-urlencoded");
  return request;
}

std::vector<uint8_t> formBody(const VXTOAuth2FormFields& fields) {
  return bytesOf(VXTOAuth2Authentication::encodedQueryParametersForDictionary(fields));
}

std::optional<std::string> bundleIdentifier() {
  return platform::Bundle::main().bundleIdentifier();
}

}  // namespace

// Creation

std::shared_ptr<SSOIdentityPrivate> SSOIdentityPrivate::create(
    std::shared_ptr<SSOConfiguration> configuration) {
  // make_shared needs a public constructor; the private PassKey still limits creation to this
  // class. Identities are therefore owned by a shared_ptr, which shared_from_this in revokeToken
  // and authenticateWithCode depends on.
  return std::make_shared<SSOIdentityPrivate>(PassKey(), std::move(configuration));
}

std::shared_ptr<SSOIdentityPrivate> SSOIdentityPrivate::create(
    std::shared_ptr<SSOConfiguration> configuration, const platform::KeychainItem& item) {
  auto identity = create(std::move(configuration));
  // The item's data is the form-encoded text that keychainItem produced, not JSON.
  const auto fields = VXTOAuth2Authentication::dictionaryWithResponseString(textOf(item.data));
  const auto field = [&fields](const char* name) -> std::optional<std::string> {
    const auto it = fields->find(name);
    // An empty value counts as missing, matching keychainItem, which refuses to store empty
    // fields.
    return it == fields->end() || it->second.empty() ? std::nullopt : std::optional(it->second);
  };
  const auto refreshToken = field(kRefreshTokenField);
  const auto email = field(kUserEmailField);
  const auto userID = field(kUserIDField);
  // All or nothing: if one field is missing, none is set and the caller gets a signed-out identity
  // instead of a half-filled one.
  if (refreshToken && email && userID) {
    const auto auth = identity->auth();
    auth->setRefreshToken(refreshToken);
    auth->setUserEmail(email);
    auth->setUserID(userID);
    // The full name is not part of the item but a separate, optional entry looked up for this
    // identity, which carries its user id by now. Without it the identity is still complete.
    const auto fullName = SSOKeychain::optionalDataForKey(kFullNameDataKey, identity.get());
    if (fullName && !fullName->empty()) identity->setUserFullName(textOf(*fullName));
  }
  return identity;
}

SSOIdentityPrivate::SSOIdentityPrivate(PassKey, std::shared_ptr<SSOConfiguration> configuration)
    : configuration_(std::move(configuration)) {
  PLATFORM_ASSERT(configuration_ != nullptr, "configuration is mandatory");
  // Uses the library's client, not the app's clientID(). authenticateWithCode builds its
  // authentication with the same client and scope, so a new sign-in is a like-for-like
  // replacement.
  auth_ = VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope(
      VXTOAuth2SignIn::accountLoginScope(), configuration_->libraryClientID(),
      configuration_->libraryClientSecret());
  auth_->setFetcherService(configuration_->fetcherService());
}

// Fields

std::shared_ptr<VXTOAuth2Authentication> SSOIdentityPrivate::auth() const {
  // The lock covers only the copying of the pointer. The caller's copy keeps the authentication
  // alive even if setAuth replaces it meanwhile, so methods take one copy and read all their
  // fields from it.
  std::lock_guard lock(mutex_);
  return auth_;
}

void SSOIdentityPrivate::setAuth(std::shared_ptr<VXTOAuth2Authentication> auth) {
  // Must come before the lock below, because auth() locks the same mutex and a second lock on this
  // thread would be undefined behaviour.
  const auto previous = this->auth();
  const auto previousUserID = previous ? previous->userID() : std::nullopt;
  std::lock_guard lock(mutex_);
  // Remembers the outgoing user id so that userID() still answers after revokeToken has set the
  // authentication to null. A previous authentication without an id leaves the older cached value
  // in place.
  if (previousUserID) cachedUserID_ = previousUserID;
  auth_ = std::move(auth);
}

// Unlike userID(), this has no cache: the e-mail is gone as soon as the authentication is dropped.
// requestAuthAdviceReauthenticating uses that to tell whether there is an account to authorize
// with.
std::optional<std::string> SSOIdentityPrivate::userEmail() const {
  const auto authentication = auth();
  return authentication ? authentication->userEmail() : std::nullopt;
}

// The live id wins and refreshes the cache; the cache answers only when the authentication is gone
// or has no id. That is why this const method writes a mutable field.
std::optional<std::string> SSOIdentityPrivate::userID() const {
  const auto authentication = auth();
  const auto current = authentication ? authentication->userID() : std::nullopt;
  std::lock_guard lock(mutex_);
  if (current) cachedUserID_ = current;
  return cachedUserID_;
}

// Checks only that the three values are present and not empty; it does not ask the server whether
// the token still works. The id is read from the authentication, so a cached id does not count
// after a revocation.
bool SSOIdentityPrivate::hasValidAuth() const {
  const auto authentication = auth();
  return authentication && isNonEmpty(authentication->userID()) &&
         isNonEmpty(authentication->userEmail()) && isNonEmpty(authentication->refreshToken());
}

std::optional<std::string> SSOIdentityPrivate::userFullName() const {
  std::lock_guard lock(mutex_);
  return userFullName_;
}

void SSOIdentityPrivate::setUserFullName(std::optional<std::string> name) {
  std::lock_guard lock(mutex_);
  userFullName_ = std::move(name);
}

std::optional<std::string> SSOIdentityPrivate::filterAnnotation() const {
  std::lock_guard lock(mutex_);
  return filterAnnotation_;
}

void SSOIdentityPrivate::setFilterAnnotation(std::optional<std::string> annotation) {
  std::lock_guard lock(mutex_);
  filterAnnotation_ = std::move(annotation);
}

// Returns a copy so that the callback can be run outside the lock; it may call back into this
// identity.
SSOIdentityPrivate::ErrorCallback SSOIdentityPrivate::signInCallback() const {
  std::lock_guard lock(mutex_);
  return signInCallback_;
}

void SSOIdentityPrivate::setSignInCallback(ErrorCallback callback) {
  std::lock_guard lock(mutex_);
  signInCallback_ = std::move(callback);
}

std::string SSOIdentityPrivate::description() const {
  return platform::format("<%@ %p: %@ %@>", "SSOIdentityPrivate", static_cast<const void*>(this),
                          userEmail(), userID());
}

std::optional<std::string> SSOIdentityPrivate::hashedUserID() const {
  {
    std::lock_guard lock(mutex_);
    // The lock ends with this block because userID() below takes it again. Two threads may then
    // both compute the hash, which is harmless since they store the same result for the same id.
    if (hashedUserID_) return hashedUserID_;
  }
  const auto id = userID();
  if (!id) return std::nullopt;
  const auto hashed = SSOUtilities::hashedString(*id);
  std::lock_guard lock(mutex_);
  hashedUserID_ = hashed;
  return hashed;
}

std::optional<platform::KeychainItem> SSOIdentityPrivate::keychainItem() const {
  // All three fields come from one copy of the authentication, so a concurrent setAuth cannot mix
  // two accounts in one item. The cached user id is left out on purpose of this check: a revoked
  // identity yields no item.
  const auto authentication = auth();
  if (!authentication) return std::nullopt;
  const auto refreshToken = authentication->refreshToken();
  const auto email = authentication->userEmail();
  const auto id = authentication->userID();
  if (!isNonEmpty(refreshToken) || !isNonEmpty(email) || !isNonEmpty(id)) return std::nullopt;
  platform::KeychainItem item;
  item.account = *id;
  item.data = formBody(
      {{kRefreshTokenField, *refreshToken}, {kUserEmailField, *email}, {kUserIDField, *id}});
  return item;
}

bool SSOIdentityPrivate::isEqual(const SSOIdentity& other) const {
  if (&other == this) return true;
  const auto* identity = dynamic_cast<const SSOIdentityPrivate*>(&other);
  // Another SSOIdentity implementation is never equal. The ids compared may be cached ones, so two
  // identities whose authentications were dropped are equal if their ids match.
  if (!identity || userID() != identity->userID()) return false;
  const auto mine = auth();
  const auto theirs = identity->auth();
  // A missing authentication compares like a missing refresh token: two absences are equal, while
  // an absence and a token are not.
  return (mine ? mine->refreshToken() : std::nullopt) ==
         (theirs ? theirs->refreshToken() : std::nullopt);
}

size_t SSOIdentityPrivate::hash() const {
  {
    std::lock_guard lock(mutex_);
    // Zero marks "not computed yet", so an id whose prefix has the value 0 is simply worked out
    // again on each call.
    if (hash_ != 0) return hash_;
  }
  const auto id = userID().value_or("");
  // Keeps size() - 1 below from wrapping around. The 0 is not cached, so an id that arrives later
  // still gets its own hash.
  if (id.empty()) return 0;
  // For "12345678901" the length is min(10, 8) = 8 and the hash 12345678; for "1234" it is 3 and
  // the hash 123; a single character gives length 0 and hash 0. The refresh token stays out:
  // identities that isEqual calls equal share an id, and a changed token does not move the value.
  const size_t length = std::min<size_t>(id.size() - 1, 8);
  const auto value = static_cast<size_t>(std::strtoll(id.substr(0, length).c_str(), nullptr, 10));
  std::lock_guard lock(mutex_);
  hash_ = value;
  return value;
}

bool SSOIdentityPrivate::isAuthAdviceCleared() const {
  const auto id = userID();
  if (!id) return false;
  // One defaults entry serves all accounts: a JSON object from user id to boolean. A missing
  // entry, an unlisted id or a value that is not a boolean all read as not cleared.
  const auto flags =
      platform::UserDefaults::standard()->objectForKey(kAuthAdviceClearedDefaultsKey);
  if (!flags || !flags->is_object()) return false;
  const auto it = flags->find(*id);
  return it != flags->end() && it->is_boolean() && it->get<bool>();
}

void SSOIdentityPrivate::setAuthAdviceCleared(bool cleared) {
  const auto id = userID();
  // Skips the write when nothing would change, so clearing to false for an id never listed leaves
  // the defaults untouched.
  if (!id || isAuthAdviceCleared() == cleared) return;
  const auto defaults = platform::UserDefaults::standard();
  auto flags = defaults->objectForKey(kAuthAdviceClearedDefaultsKey).value_or(platform::Json());
  // Starts a fresh object when the entry is missing or of another type. Otherwise the existing
  // object is kept, so the flags of other accounts survive the write.
  if (!flags.is_object()) flags = platform::Json::object();
  flags[*id] = cleared;
  defaults->setObject(kAuthAdviceClearedDefaultsKey, std::move(flags));
}

// Requests

std::shared_ptr<VXTHTTPFetcher> SSOIdentityPrivate::fetcherFor(
    const std::optional<platform::UrlRequest>& request, const std::string& comment) const {
  // The shared setup for requests sent from this class: retries are on, with the wait between them
  // capped, and the comment labels the fetcher.
  auto fetcher = SSOService::fetcherWithRequest(request, configuration_);
  fetcher->setRetryEnabled(true);
  fetcher->setMaxRetryInterval(kRequestMaxRetryInterval);
  fetcher->setComment(comment);
  return fetcher;
}

void SSOIdentityPrivate::beginJSON(const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                                   JSONCompletion completion) {
  begin(fetcher, [completion = std::move(completion)](const std::optional<Data>& data,
                                                      const std::optional<platform::Error>& error,
                                                      const VXTHTTPFetcher* running) {
    // The server may explain a failed request in a JSON body, so that body is attached to the
    // error before the caller sees it.
    if (error) return completion(std::nullopt, appendJSONDataToError(*error, data, running));
    // Only a placeholder that gives the out parameter an object to fill: parseJSONResponse
    // overwrites it whenever it returns nullopt.
    platform::Error parseError(kSSOErrorDomain, 0);
    auto json = parseJSONResponse(data, &parseError);
    if (!json) return completion(std::nullopt, parseError);
    completion(json, std::nullopt);
  });
}

void SSOIdentityPrivate::begin(const std::shared_ptr<VXTHTTPFetcher>& fetcher,
                               Completion completion) {
  // The handler is handed to the fetcher itself, so capturing a strong pointer could make the
  // fetcher keep itself alive.
  std::weak_ptr<VXTHTTPFetcher> weakFetcher = fetcher;
  fetcher->beginFetchWithCompletionHandler(
      [weakFetcher, completion = std::move(completion)](
          const std::optional<Data>& data, const std::optional<platform::Error>& error) {
        // Holds the fetcher for the length of the completion. If it is already gone the completion
        // gets null, and appendJSONDataToError then returns the error unchanged.
        const auto running = weakFetcher.lock();
        completion(data, error, running.get());
      });
}

void SSOIdentityPrivate::requestAuthAdviceReauthenticating(const std::optional<std::string>& email,
                                                           AdviceCallback callback) {
  auto request = formRequest(
      platform::format("https://%@/oauth2/v3/authadvice", VXTOAuth2SignInInternal::userInfoHost()));
  // The parameters travel in a form body, and this header asks the server to treat the request as
  // a GET all the same.
  if (request) request->setValueForHeader("X-HTTP-Method-Override", "GET");

  VXTOAuth2FormFields fields{
      {"client_id", configuration_->clientID()},
      {"mediator_client_id", configuration_->libraryClientID()},
      {"lib_ver", kLibraryVersion},
      {"device_id", SSOService::deviceIdentifier()},
      {"device_name", platform::DeviceFacts::shared()->hostName()},
      {"ambrel_installed",
       platform::UrlLauncher::shared()->canOpenUrl("veltraambrel://") ? "true" : "false"},
  };
  if (const auto& language = configuration_->languageCode()) fields["hl"] = *language;
  if (const auto identifier = bundleIdentifier()) fields["package_name"] = *identifier;
  if (const auto callbackURL = configuration_->callbackURLString())
    fields["redirect_uri"] = *callbackURL;
  if (email) fields["email"] = *email;
  // The state saved from the last advice goes back to the server with the next request; the reply
  // handler below stores the new one.
  if (const auto state = SSOKeychain::authAdviceState()) fields["client_state"] = *state;
  if (configuration_->forceUsingAmbrel()) fields["use_ambrel"] = "true";

  auto fetcher = fetcherFor(request, "RequestAuthAdvice");
  // With an account the request is authorized and may ask for a login cookie; without one it goes
  // out unauthorized and may ask for the external browser. The two fields are never sent together.
  if (userEmail()) {
    if (configuration_->forceExternalBrowserForSelection()) fields["set_login_cookie"] = "true";
    fetcher->setAuthorizer(auth());
  } else if (configuration_->forceExternalBrowserForInitialLogin()) {
    fields["external_browser"] = "true";
  }
  // The body is encoded here from the fields as they stand, so a field added after this line would
  // not be sent.
  fetcher->setPostData(formBody(fields));

  beginJSON(fetcher, [callback = std::move(callback)](const std::optional<platform::Json>& json,
                                                      const std::optional<platform::Error>& error) {
    if (error) {
      callback(nullptr, error);
      return;
    }
    auto advice = std::make_shared<SSOAuthAdvice>(*json);
    // A reply without a state leaves the stored one as it is. Passing nullptr means a failed save
    // is not reported, and the advice is delivered regardless.
    if (const auto& state = advice->clientState()) SSOKeychain::setAuthAdviceState(*state, nullptr);
    callback(advice, std::nullopt);
  });
}

void SSOIdentityPrivate::requestToken(const VXTOAuth2FormFields& fields,
                                      std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer,
                                      const std::string& comment, TokenCallback callback) {
  const auto request = formRequest(
      platform::format("https://%@/oauth2/v2/IssueToken", VXTOAuth2SignInInternal::userInfoHost()));
  auto fetcher = fetcherFor(request, comment);
  fetcher->setAuthorizer(std::move(authorizer));
  fetcher->setPostData(formBody(fields));
  beginJSON(fetcher, [callback = std::move(callback)](const std::optional<platform::Json>& json,
                                                      const std::optional<platform::Error>& error) {
    if (error) {
      callback(std::nullopt, std::nullopt, error);
      return;
    }
    // A fetch can succeed and still carry no token. That becomes error -206, with the whole reply
    // in its developer text.
    const auto token = stringIn(*json, "token");
    if (!token) {
      callback(std::nullopt, std::nullopt,
               SSOError::errorWithCode(
                   kSSOErrorUnexpectedResponse, kSSOAuthErrorUnexpectedResponse,
                   platform::format("No token in response: %@", platform::writeJson(*json))));
      return;
    }
    const auto lifetime = numberIn(*json, "expiresIn");
    const double now = platform::Clock::shared()->now();
    // Counted from the arrival of the reply. With now = 1000, an expiresIn of 1800 gives 1000 +
    // 0.9 * 1800 = 2620, and a missing one gives 1000 + 3240 = 4240. Callers thus stop using a
    // token before the server does.
    callback(token, lifetime ? now + kTokenLifetimeShare * *lifetime : now + kDefaultTokenLifetime,
             std::nullopt);
  });
}

void SSOIdentityPrivate::requestTokenForScopes(const std::vector<std::string>& scopes,
                                               const std::string& clientID,
                                               const ExtraParameters& extraParameters,
                                               TokenCallback callback) {
  VXTOAuth2FormFields fields{
      {"scope", VXTOAuth2Authentication::scopeWithStrings(scopes)},
      {"client_id", clientID},
      {"device_id", SSOService::deviceIdentifier()},
      {"lib_ver", kLibraryVersion},
      {"response_type", "token"},
  };
  if (const auto& language = configuration_->languageCode()) fields["hl"] = *language;
  // Extra parameters are applied last, so one with the same name as a standard field, such as
  // "scope", replaces it.
  for (const auto& [key, value] : extraParameters) fields[key] = value;
  requestToken(fields, auth(),
               platform::format("SSO IssueToken %@ %@", userEmail(), summaryForScopes(scopes)),
               std::move(callback));
}

// The token is issued to the app's own client, named further by its bundle identifier when there
// is one.
void SSOIdentityPrivate::requestAccessTokenForScopes(const std::vector<std::string>& scopes,
                                                     TokenCallback callback) {
  ExtraParameters extra;
  if (const auto identifier = bundleIdentifier()) extra["app_id"] = *identifier;
  requestTokenForScopes(scopes, configuration_->clientID(), extra, std::move(callback));
}

// The same request for the library's client, which proves itself with its secret, if configured,
// instead of an app id.
void SSOIdentityPrivate::requestLibraryAccessTokenForScopes(const std::vector<std::string>& scopes,
                                                            TokenCallback callback) {
  ExtraParameters extra;
  if (const auto secret = configuration_->libraryClientSecret()) extra["client_secret"] = *secret;
  requestTokenForScopes(scopes, configuration_->libraryClientID(), extra, std::move(callback));
}

void SSOIdentityPrivate::requestAuthorizationCodeForScopesString(
    const std::string& scopes, std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer,
    const std::string& clientID, const std::string& applicationID,
    const ExtraParameters& extraParameters, CodeCallback callback) {
  PLATFORM_ASSERT(!scopes.empty(), "Scopes are required for an authorization code fetch.");
  PLATFORM_ASSERT(!clientID.empty(), "A client ID is needed for an authorization code fetch.");
  PLATFORM_ASSERT(!applicationID.empty(),
                  "An application ID is needed for an authorization code fetch.");
  VXTOAuth2FormFields fields{
      {"scope", scopes},
      {"client_id", clientID},
      {"app_id", applicationID},
      {"response_type", "code"},
  };
  if (const auto& language = configuration_->languageCode()) fields["hl"] = *language;
  // As in requestTokenForScopes, an extra parameter overrides a standard field of the same name.
  for (const auto& [key, value] : extraParameters) fields[key] = value;

  const auto request = formRequest(
      platform::format("https://%@/oauth2/v2/IssueToken", VXTOAuth2SignInInternal::userInfoHost()));
  // The scopes arrive as one string and count as a single scope here, so the label shows only what
  // follows the last slash: "a/x a/y" becomes "scopes:y".
  auto fetcher = fetcherFor(request, platform::format("SSO IssueToken Code %@ %@", userEmail(),
                                                      summaryForScopes({scopes})));
  // An authorizer given by the caller takes precedence, which lets the code be requested with
  // other credentials than this identity's.
  fetcher->setAuthorizer(authorizer ? std::move(authorizer) : auth());
  fetcher->setPostData(formBody(fields));
  beginJSON(fetcher, [callback = std::move(callback)](const std::optional<platform::Json>& json,
                                                      const std::optional<platform::Error>& error) {
    if (error) {
      callback(std::nullopt, std::nullopt, error);
      return;
    }
    const auto code = stringIn(*json, "code");
    const auto consent = json->find("consent");
    // A code, a consent object or both make a valid reply; only the lack of both is an error. A
    // callback without an error must therefore still check whether it got a code.
    if (!code && consent == json->end()) {
      callback(std::nullopt, std::nullopt,
               SSOError::errorWithCode(
                   kSSOErrorUnexpectedResponse, kSSOAuthErrorUnexpectedResponse,
                   platform::format("No code found in response: %@", platform::writeJson(*json))));
      return;
    }
    callback(code, consent == json->end() ? std::nullopt : std::optional(*consent), std::nullopt);
  });
}

std::shared_ptr<VXTHTTPFetcher> SSOIdentityPrivate::revokeToken(ErrorCallback callback) {
  // The token goes escaped in a form body, never in the URL, where servers and proxies log it.
  const auto request = formRequest(
      platform::format("https://%@/o/oauth2/revoke", VXTOAuth2SignInInternal::authorizationHost()));
  const auto authentication = auth();
  const auto refreshToken = authentication ? authentication->refreshToken() : std::nullopt;
  auto fetcher = fetcherFor(request, platform::format("SSO RevokeLoginToken %@", userEmail()));
  fetcher->setPostData(formBody({{"token", refreshToken.value_or("")}}));
  // Capturing self keeps the identity alive until the reply, even if the service has let go of it.
  begin(fetcher, [self = shared_from_this(), callback = std::move(callback)](
                     const std::optional<Data>&, const std::optional<platform::Error>& error,
                     const VXTHTTPFetcher*) {
    // The server answers 400 for a token it no longer knows: that is revoked too.
    const bool revoked =
        !error || (error->domain() == kVXTHTTPFetcherStatusDomain && error->code() == 400);
    // Dropped before the callback runs, so the callback already sees an identity without
    // authentication, though userID() still answers. After another error the authentication stays
    // and the call can be repeated. The keychain is not touched here.
    if (revoked) self->setAuth(nullptr);
    if (callback) callback(revoked ? std::nullopt : error);
  });
  return fetcher;
}

void SSOIdentityPrivate::authenticateWithCode(const std::string& code, const std::string& verifier,
                                              ErrorCallback callback) {
  // Built separately so that the current authentication stays in use while the code is being
  // exchanged.
  auto authentication = VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope(
      VXTOAuth2SignIn::accountLoginScope(), configuration_->libraryClientID(),
      configuration_->libraryClientSecret());
  authentication->setFetcherService(configuration_->fetcherService());
  // OAuth requires the redirect URI of the exchange to equal the one the code was issued for, so
  // the suffix must match that request. A callback URL of "app:/cb" is sent as
  // "app:/cb?login=code".
  authentication->setAdditionalTokenRequestParameters(
      {{"redirect_uri", configuration_->callbackURLString().value_or("") + "?login=code"},
       {"verifier", verifier}});
  authentication->setCode(code);
  // There is a single slot: starting a second exchange replaces the first one's pending callback.
  setSignInCallback(std::move(callback));
  // The sign-in holds this identity until it has finished.
  const auto signIn = VXTOAuth2SignInInternal::create(
      authentication, VXTOAuth2SignInInternal::veltraAuthorizationURL(), nullptr,
      [self = shared_from_this()](VXTOAuth2SignIn&,
                                  const std::shared_ptr<VXTOAuth2Authentication>& finished,
                                  const std::optional<platform::Error>& error) {
        // These parameters belong to this one exchange. The authentication lives on in the
        // identity, and its later token requests must not repeat them.
        finished->setAdditionalTokenRequestParameters({});
        self->setAuth(finished);
        finished->setScope(VXTOAuth2SignIn::accountLoginScope());
        const auto pending = self->signInCallback();
        // The slot is emptied before the callback runs, so a callback that starts another sign-in
        // does not have its new entry wiped afterwards.
        self->setSignInCallback(nullptr);
        if (pending) pending(error);
      });
  // The code was set above, so the sign-in goes straight to the exchange; this call has to follow
  // setCode.
  signIn->authCodeObtained();
}

void SSOIdentityPrivate::requestTokenForService(
    const std::optional<std::string>& service,
    std::function<void(const std::optional<std::string>&, const std::optional<platform::Error>&)>
        callback) {
  VXTOAuth2SignInInternal::fetchClientLoginValuesWithAuth(
      auth(), service, bundleIdentifier(),
      [callback = std::move(callback)](
          const std::optional<VXTOAuth2SignInInternal::LoginValues>& values,
          const std::optional<platform::Error>& error) {
        if (error) {
          callback(std::nullopt, error);
          return;
        }
        const auto it = values->find("Auth");
        // A reply without an "Auth" value gives neither token nor error, so callers must test the
        // token as well.
        callback(it == values->end() ? std::nullopt : std::optional(it->second), std::nullopt);
      });
}

void SSOIdentityPrivate::requestTokenAuthURL(
    const std::optional<std::string>& targetURL, const std::optional<std::string>& service,
    const std::optional<std::string>& source,
    std::function<void(const std::optional<platform::Url>&, const std::optional<platform::Error>&)>
        callback) {
  // Settled once, so that the token request and the final URL name the same source.
  const auto chosenSource = source ? source : bundleIdentifier();
  // The default service is used only to fetch the token. The URL below gets the caller's own
  // value, so no service field appears when none was given.
  VXTOAuth2SignInInternal::fetchUberAuthTokenWithAuth(
      auth(), service.value_or(VXTOAuth2SignInInternal::kDefaultAuthTokenService), chosenSource,
      [targetURL, service, chosenSource, callback = std::move(callback)](
          const std::optional<std::string>& token, const std::optional<platform::Error>& error) {
        if (error) {
          callback(std::nullopt, error);
          return;
        }
        // The fields end at the first missing one, in this order.
        VXTOAuth2FormFields fields{{"sarp", "1"}};
        const std::pair<const char*, std::optional<std::string>> ordered[] = {
            {"auth", token},
            {"continue", targetURL},
            {"source", chosenSource},
            {"service", service}};
        for (const auto& [key, value] : ordered) {
          // With a token "t" and no target, only sarp=1 and auth=t are sent: source and service
          // are dropped even if they are known.
          if (!value) break;
          fields[key] = *value;
        }
        callback(platform::Url::parse(platform::format(
                     "https://%@/accounts/TokenAuth?%@", VXTOAuth2SignInInternal::accountsHost(),
                     VXTOAuth2Authentication::encodedQueryParametersForDictionary(fields))),
                 std::nullopt);
      });
}

// Replies

std::optional<platform::Json> SSOIdentityPrivate::parseJSONResponse(const std::optional<Data>& data,
                                                                    platform::Error* error) {
  // Missing data takes the same path as an empty reply.
  const auto json = platform::parseJson(data ? textOf(*data) : std::string());
  if (!json) {
    if (error)
      *error =
          SSOError::errorWithCode(kSSOErrorUnexpectedResponse, kSSOAuthErrorUnexpectedResponse);
    return std::nullopt;
  }
  // Valid JSON such as an array or a number is refused too, because callers look values up by key.
  // The developer text tells this case from unreadable JSON.
  if (!json->is_object()) {
    if (error)
      *error = SSOError::errorWithCode(kSSOErrorUnexpectedResponse, kSSOAuthErrorUnexpectedResponse,
                                       "Response is not a JSON dictionary");
    return std::nullopt;
  }
  return json;
}

platform::Error SSOIdentityPrivate::appendJSONDataToError(const platform::Error& error,
                                                          const std::optional<Data>& data,
                                                          const VXTHTTPFetcher* fetcher) {
  // Each early return passes the original error on, so a body that cannot be used never hides the
  // failure itself.
  if (!fetcher || !data || data->empty()) return error;
  const auto headers = fetcher->responseHeaders();
  const auto type = headers ? headers->value("Content-Type") : std::nullopt;
  // A prefix test, because the header often carries a parameter, as in "application/json;
  // charset=UTF-8".
  if (!type || !type->starts_with("application/json")) return error;
  const auto json = platform::parseJson(textOf(*data));
  if (!json || !json->is_object() || json->empty()) return error;
  auto userInfo = error.userInfo();
  userInfo[kVXTOAuth2ErrorJSONKey] = *json;
  // Domain and code are kept, so tests on them work the same with or without the attached JSON.
  return platform::Error(error.domain(), error.code(), std::move(userInfo));
}

std::string SSOIdentityPrivate::summaryForScopes(const std::vector<std::string>& scopes) {
  std::string summary;
  for (const auto& scope : scopes) {
    if (!summary.empty()) summary += ',';
    // "a/auth/userinfo.email" and "profile" give "scopes:userinfo.email,profile": a scope without
    // a slash is kept whole.
    summary += scope.substr(scope.rfind('/') == std::string::npos ? 0 : scope.rfind('/') + 1);
  }
  return summary.empty() ? summary : "scopes:" + summary;
}
