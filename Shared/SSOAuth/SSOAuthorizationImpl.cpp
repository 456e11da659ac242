/*
 * Signs URL requests with a cached bearer token and fetches a new one from the identity when none
 * is valid. Both public entry points lead to authorize(), which refuses insecure requests, signs
 * at once from the cache, or queues a record and starts a fetch unless one is running.
 * tokenArrived() stores the result, empties the queue, signs and answers the waiting records, then
 * posts a notification. One mutex guards token and queue together, and callbacks and identity
 * calls are made outside it.
 */
#include "Shared/SSOAuth/SSOAuthorizationImpl.h"

#include <algorithm>

#include "Shared/SSOAuth/SSOError.h"
#include "oauth2/VXTOAuth2Authentication.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Text.h"

// Objects must be owned by a shared_ptr, since authorize() and answer() call shared_from_this();
// PassKey keeps outside code from constructing one any other way.
std::shared_ptr<SSOAuthorizationImpl> SSOAuthorizationImpl::create(
    std::shared_ptr<SSOIdentityPrivate> identity, std::vector<std::string> scopes) {
  return std::make_shared<SSOAuthorizationImpl>(PassKey(), std::move(identity), std::move(scopes),
                                                false);
}

std::shared_ptr<SSOAuthorizationImpl> SSOAuthorizationImpl::libraryAuthorizationWithIdentity(
    std::shared_ptr<SSOIdentityPrivate> identity, std::vector<std::string> scopes) {
  return std::make_shared<SSOAuthorizationImpl>(PassKey(), std::move(identity), std::move(scopes),
                                                true);
}

void SSOAuthorizationImpl::authorizeRequest(platform::UrlRequest& request,
                                            const std::string& token) {
  request.setValueForHeader("Authorization", "Bearer " + token);
}

SSOAuthorizationImpl::SSOAuthorizationImpl(PassKey, std::shared_ptr<SSOIdentityPrivate> identity,
                                           std::vector<std::string> scopes, bool libraryAuth)
    : identity_(std::move(identity)), scopes_(std::move(scopes)), libraryAuth_(libraryAuth) {}

// Gives a copy taken under the lock. Expiry is not checked here, so the token may be out of date;
// hasToken() tells.
std::optional<std::string> SSOAuthorizationImpl::accessToken() const {
  std::lock_guard lock(mutex_);
  return accessToken_;
}

std::optional<double> SSOAuthorizationImpl::tokenExpirationDate() const {
  std::lock_guard lock(mutex_);
  return tokenExpirationDate_;
}

// The caller must hold mutex_, which is not recursive, so this cannot lock it itself. The
// comparison is strict: a token expiring at 1000 is valid at 999.9 but not at 1000.
bool SSOAuthorizationImpl::hasTokenLocked() const {
  return accessToken_ && tokenExpirationDate_ &&
         *tokenExpirationDate_ > platform::Clock::shared()->now();
}

bool SSOAuthorizationImpl::hasToken() const {
  std::lock_guard lock(mutex_);
  return hasTokenLocked();
}

void SSOAuthorizationImpl::authorizeRequest(const std::shared_ptr<platform::UrlRequest>& request,
                                            DidFinish didFinish) {
  authorize(request, nullptr, std::move(didFinish));
}

// The result is true even for a refused request; the refusal reaches the handler as an error.
bool SSOAuthorizationImpl::authorizeRequestWithCompletionHandler(
    const std::shared_ptr<platform::UrlRequest>& request, CompletionHandler handler) {
  authorize(request, std::move(handler), nullptr);
  return true;
}

void SSOAuthorizationImpl::authorize(const std::shared_ptr<platform::UrlRequest>& request,
                                     CompletionHandler handler, DidFinish didFinish) {
  // The caller's context is captured now, because tokenArrived() may run on another thread and the
  // answer has to find its way back.
  const auto record = AuthorizerCallback::callbackWithRequest(
      request, std::move(handler), std::move(didFinish), platform::CallerContext::current());

  // The bearer token must never travel in the clear: a plain-HTTP request is refused (as an
  // error, not a crash), whatever the case of its scheme.
  if (request) {
    const auto& scheme = request->url().scheme();
    const bool secure = platform::equalsIgnoringAsciiCase(scheme, "https") ||
                        platform::equalsIgnoringAsciiCase(scheme, "file");
    // Setting shouldAuthorizeAllRequests_ waives the scheme check. A null request skips it as well
    // and just waits for a token.
    if (!secure && !shouldAuthorizeAllRequests_.load()) {
      record->setError(platform::Error(kSSOErrorDomain, kSSOErrorInsecureRequest));
      answer(record);
      return;
    }
  }

  {
    // A unique_lock, not a lock_guard, because the cached path has to unlock before it answers.
    std::unique_lock lock(mutex_);
    if (hasTokenLocked()) {
      if (request) authorizeRequest(*request, *accessToken_);
      lock.unlock();
      // Answered outside the lock, so that the answer may ask again.
      answer(record);
      return;
    }
    // Queued under the same lock as the token check, so a token arriving in between cannot miss
    // this record. If three requests come during one fetch, the first starts it and the other two
    // return at the next line.
    authorizationQueue_.push_back(record);
    if (requestPending_) return;
    requestPending_ = true;
  }
  // Capturing self keeps the authorizer alive until the identity has answered, even if its owner
  // lets go meanwhile.
  auto arrived = [self = shared_from_this()](const std::optional<std::string>& token,
                                             const std::optional<double>& expirationDate,
                                             const std::optional<platform::Error>& error) {
    self->tokenArrived(token, expirationDate, error);
  };
  // Called with mutex_ released: tokenArrived() locks it, so an identity that answered
  // synchronously would otherwise deadlock.
  if (libraryAuth_)
    identity_->requestLibraryAccessTokenForScopes(scopes_, std::move(arrived));
  else
    identity_->requestAccessTokenForScopes(scopes_, std::move(arrived));
}

void SSOAuthorizationImpl::tokenArrived(const std::optional<std::string>& token,
                                        const std::optional<double>& expirationDate,
                                        const std::optional<platform::Error>& error) {
  std::deque<Record> waiting;
  {
    std::lock_guard lock(mutex_);
    // Clearing the flag, storing the token and taking the queue form one locked step. A request
    // coming later sees either the new token or no pending fetch, and so cannot be left in a queue
    // that nobody empties.
    requestPending_ = false;
    // A failure also discards any earlier token, so the next request fetches again.
    accessToken_ = error ? std::nullopt : token;
    tokenExpirationDate_ = error ? std::nullopt : expirationDate;
    waiting.swap(authorizationQueue_);
  }
  // Works on the swapped-out queue without the lock, so a callback may call authorize() again;
  // such a request goes into the new queue, not this loop.
  for (const auto& record : waiting) {
    if (error) {
      record->setError(error);
    } else if (const auto request = record->request(); request && token) {
      authorizeRequest(*request, *token);
    }
    answer(record);
  }

  auto& center = platform::NotificationCenter::defaultCenter();
  if (!error) {
    center.post(kVXTOAuth2AccessTokenRefreshedNotification, this);
    return;
  }
  platform::Notification::UserInfo userInfo{{kVXTOAuth2ErrorObjectKey, *error}};
  const auto* json = error->userInfoValue<platform::Json>(kVXTOAuth2ErrorJSONKey);
  // The server's message is copied only from a 400 reply whose JSON holds it as text; for other
  // failures, such as a 500, observers get the error object alone.
  if (error->code() == 400 && json && json->is_object()) {
    const auto it = json->find(kVXTOAuth2ErrorMessageKey);
    if (it != json->end() && it->is_string())
      userInfo[kVXTOAuth2ErrorMessageKey] = it->get<std::string>();
  }
  center.post(kVXTOAuth2AccessTokenRefreshFailedNotification, this, std::move(userInfo));
}

// The record is held by the closure, as it has already left the queue or was never in it. The
// service's delegate queue is looked up at answer time, so a service set while the fetch ran is
// used.
void SSOAuthorizationImpl::answer(const Record& record) {
  const auto service = fetcherService();
  platform::CallerContext::answer(
      record->thread(), service ? service->delegateQueue() : nullptr,
      [self = shared_from_this(), record] { self->invokeCallback(record); });
}

void SSOAuthorizationImpl::invokeCallback(const Record& record) {
  const auto error = record->error();
  if (const auto handler = record->handler()) {
    // Cleared before the call, with handler and error already copied out, so the record is
    // finished with even if the handler starts another request.
    record->clear();
    handler(error);
    return;
  }
  const auto didFinish = record->didFinish();
  // Has to be read before clear(), like the callback above it.
  const auto request = record->request();
  record->clear();
  if (didFinish) didFinish(*this, request, error);
}

std::optional<bool> SSOAuthorizationImpl::canAuthorize() const {
  return identity_ && identity_->isSignedIn();
}

std::optional<bool> SSOAuthorizationImpl::primeForRefresh() {
  std::lock_guard lock(mutex_);
  // Dropping the token is enough, since hasTokenLocked() needs both token and date. A fetch
  // already under way still stores its token when it arrives.
  accessToken_.reset();
  return true;
}

// Any non-empty Authorization header counts, whatever its scheme and whoever set it.
bool SSOAuthorizationImpl::isAuthorizedRequest(const platform::UrlRequest& request) const {
  return !request.valueForHeader("Authorization").value_or("").empty();
}

bool SSOAuthorizationImpl::isAuthorizingRequest(
    const std::shared_ptr<platform::UrlRequest>& request) const {
  std::lock_guard lock(mutex_);
  // Compares pointers, not contents: another request object with the same URL does not match.
  // Requests signed straight from the cache are never queued and so are not found.
  return std::any_of(authorizationQueue_.begin(), authorizationQueue_.end(),
                     [&](const Record& record) { return record->request() == request; });
}

// Dropped records get no callback. The running fetch goes on, and its token is still stored for
// later requests.
void SSOAuthorizationImpl::stopAuthorization() {
  std::lock_guard lock(mutex_);
  authorizationQueue_.clear();
}

void SSOAuthorizationImpl::stopAuthorizationForRequest(
    const std::shared_ptr<platform::UrlRequest>& request) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(authorizationQueue_.begin(), authorizationQueue_.end(),
                               [&](const Record& record) { return record->request() == request; });
  if (it != authorizationQueue_.end()) authorizationQueue_.erase(it);
}

std::optional<std::string> SSOAuthorizationImpl::userEmail() const {
  return identity_ ? identity_->userEmail() : std::nullopt;
}

std::optional<bool> SSOAuthorizationImpl::shouldAuthorizeAllRequests() const {
  return shouldAuthorizeAllRequests_.load();
}

void SSOAuthorizationImpl::setShouldAuthorizeAllRequests(bool value) {
  // Atomic because authorize() reads it without mutex_. Records already queued are not checked
  // again.
  shouldAuthorizeAllRequests_.store(value);
}

// Gives null once the service is gone, as the weak reference does not keep it alive. It has its
// own mutex, so this lookup does not contend with token work.
std::shared_ptr<VXTHTTPFetcherServiceProtocol> SSOAuthorizationImpl::fetcherService() const {
  std::lock_guard lock(serviceMutex_);
  return fetcherService_.lock();
}

void SSOAuthorizationImpl::setFetcherService(
    const std::weak_ptr<VXTHTTPFetcherServiceProtocol>& service) {
  std::lock_guard lock(serviceMutex_);
  fetcherService_ = service;
}
