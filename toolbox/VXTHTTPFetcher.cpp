#include "toolbox/VXTHTTPFetcher.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/FileHandle.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTHTTPFetcherLogging.h"

namespace {

using platform::Error;

void consoleLine(const std::string& line) {
  platform::FileHandle::standardError()->writeAll(line + "\n");
}

Error defaultError() {
  return Error(kVXTHTTPFetcherErrorDomain, kVXTHTTPFetcherErrorDownloadFailed);
}

double uptime() {
  return platform::Clock::current().uptime();
}

// 1.0 to 2.0 seconds.
double randomMinRetryInterval() {
  return 1.0 + static_cast<double>(platform::Random::uniformInt(uint64_t{0}, 65535)) / 65535.0;
}

std::atomic<unsigned> downloadFileCounter{0};

}  // namespace

// Creation

std::shared_ptr<VXTHTTPFetcher> VXTHTTPFetcher::fetcherWithRequest(
    std::optional<platform::UrlRequest> request) {
  return std::make_shared<VXTHTTPFetcher>(platform::PassKey<VXTHTTPFetcher>(), std::move(request));
}

std::shared_ptr<VXTHTTPFetcher> VXTHTTPFetcher::fetcherWithURL(const platform::Url& url) {
  return fetcherWithRequest(platform::UrlRequest(url));
}

std::shared_ptr<VXTHTTPFetcher> VXTHTTPFetcher::fetcherWithURLString(const std::string& text) {
  const auto url = platform::Url::parse(text);
  return fetcherWithRequest(url ? std::optional(platform::UrlRequest(*url)) : std::nullopt);
}

VXTHTTPFetcher::VXTHTTPFetcher(platform::PassKey<VXTHTTPFetcher>,
                               std::optional<platform::UrlRequest> request) {
  if (request) request_ = std::make_shared<platform::UrlRequest>(std::move(*request));
  std::lock_guard lock(mutex_);
  applyCookieStorageMethodLocked(staticCookieStorage()
                                     ? kVXTHTTPFetcherCookieStorageMethodStatic
                                     : kVXTHTTPFetcherCookieStorageMethodSystemDefault);
}

VXTHTTPFetcher::~VXTHTTPFetcher() {
  if (connection_) connection_->cancel();
  if (downloadFile_) std::filesystem::remove(downloadFile_->path());
}

std::shared_ptr<VXTCookieStorage> VXTHTTPFetcher::staticCookieStorage() {
  static const auto storage = std::make_shared<VXTCookieStorage>();
  return storage;
}

// Begin

bool VXTHTTPFetcher::beginFetchWithDelegate(std::shared_ptr<VXTHTTPFetcherDelegate> delegate) {
  if (isBusy()) {
    refuseBegin([self = shared_from_this(), delegate] {
      if (delegate) delegate->fetcherFinished(*self, std::nullopt, defaultError());
    });
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    hasFinishedCall_ = delegate_ != nullptr;
    startedFromCallerLocked();
  }
  return beginFetchMayDelay(true, true);
}

bool VXTHTTPFetcher::beginFetchWithCompletionHandler(CompletionHandler handler) {
  if (isBusy()) {
    refuseBegin([handler] {
      if (handler) handler(std::nullopt, defaultError());
    });
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(handler);
    hasFinishedCall_ = false;
    startedFromCallerLocked();
  }
  return beginFetchMayDelay(true, true);
}

bool VXTHTTPFetcher::isBusy() const {
  {
    std::lock_guard lock(mutex_);
    // A connection that ended is delivering its outcome, from which a new fetch may begin.
    if (connection_ && connectionEnded_ && !retryTimer_) return false;
  }
  return isFetching();
}

void VXTHTTPFetcher::refuseBegin(std::function<void()> tellCaller) {
  // The running fetch keeps its callbacks, files and state; the refusal comes later, as a
  // failed begin does, and to this caller alone.
  if (const auto queue = delegateQueue())
    queue->async(std::move(tellCaller));
  else
    platform::RunLoop::current().post(std::move(tellCaller));
}

void VXTHTTPFetcher::startedFromCallerLocked() {
  origin_ = request_ ? std::optional(request_->url()) : std::nullopt;
  refetchedUnconditionally_ = false;
}

bool VXTHTTPFetcher::isRequestGet(const platform::UrlRequest& request) const {
  const auto method = request.valueForHeader("X-HTTP-Method-Override").value_or(request.method());
  return method.empty() || method == "GET";
}

bool VXTHTTPFetcher::passesSchemePolicyLocked(const platform::Url& url) const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  if (url.scheme().empty() || platform::equalsIgnoringAsciiCase(url.scheme(), "https")) return true;
  const auto& host = url.host();
  if (platform::equalsIgnoringAsciiCase(host, "localhost") || host == "::1" ||
      host == "127.0.0.1") {
    if (allowLocalhostRequest_) return true;
    consoleLine("Localhost fetch disallowed for " + url.absoluteString());
    return false;
  }
  for (const auto& scheme : allowedInsecureSchemes_)
    if (platform::equalsIgnoringAsciiCase(scheme, url.scheme())) return true;
  consoleLine("Fetch disallowed for " + url.absoluteString());
  return false;
}

bool VXTHTTPFetcher::beginFetchMayDelay(bool mayDelay, bool mayAuthorize) {
  std::unique_lock lock(mutex_);
  keepAlive_ = shared_from_this();
  if (connection_ && !connectionEnded_) {
    lock.unlock();
    failToBegin(std::nullopt);
    return false;
  }
  if (!request_) {
    consoleLine("beginFetchWithDelegate requires a request with a URL");
    lock.unlock();
    failToBegin(std::nullopt);
    return false;
  }
  if (!origin_) origin_ = request_->url();
  if (!passesSchemePolicyLocked(request_->url())) {
    lock.unlock();
    failToBegin(std::nullopt);
    return false;
  }
  downloadedData_.reset();
  downloadedLength_ = 0;

  if (mayDelay && service_) {
    const auto service = service_;
    lock.unlock();
    if (!service->fetcherShouldBeginFetching(shared_from_this())) return true;
    lock.lock();
  }

  bool isGet = isRequestGet(*request_);
  if (postData_ || postStream_) {
    if (isGet) request_->setMethod("POST");
    if (postData_)
      request_->setBody(postData_);
    else
      request_->setBodyStream(VXTHTTPFetcherLogging::streamForUpload(*this, postStream_));
    isGet = false;
  }

  if (mayAuthorize && authorizer_ && !authorizer_->isAuthorizedRequest(*request_)) {
    lock.unlock();
    return authorizeRequest();
  }

  if (fetchHistory_) updateConditionalRequestLocked(isGet);
  if (retryEnabled_ && maxRetryInterval_ <= 0)
    maxRetryInterval_ = isGet || request_->method() == "HEAD" ? 60 : 600;
  addCookiesToRequestLocked(*request_);

  if (downloadPath_) {
    std::optional<Error> fileError;
    downloadFile_ = platform::TemporaryFile::create(
        platform::format("vxthttpfetcher_%u_", ++downloadFileCounter), &fileError);
    if (!downloadFile_) {
      lock.unlock();
      failToBegin(fileError);
      return false;
    }
  }

  if (delegateQueue_ && !platform::UrlConnection::canUseDelegateQueue(*delegateQueue_))
    delegateQueue_.reset();
  if (!delegateQueue_ && !platform::isMainThread())
    delegateQueue_ = platform::DispatchQueue::main();
  if (!downloadFile_) downloadedData_ = Data();

  connectionEnded_ = false;
  connection_ = platform::UrlConnection::create(*request_, weak_from_this());
  if (delegateQueue_) connection_->setDelegateQueue(delegateQueue_);
  connection_->start();

  backgroundTaskIdentifier_ = 0;
  if (shouldFetchInBackground_) beginBackgroundTaskLocked();
  if (!initialRequestDate_) initialRequestDate_ = uptime();
  stopNotificationNeeded_ = true;
  lock.unlock();
  platform::NotificationCenter::defaultCenter().post(kVXTHTTPFetcherStartedNotification, this);
  return true;
}

void VXTHTTPFetcher::updateConditionalRequestLocked(bool isGet) {
  // A tag the history added for an earlier attempt is for the history to add again, or not.
  if (historyAddedTag_) request_->headers().remove("If-None-Match");
  historyAddedTag_ = false;
  if (refetchedUnconditionally_) return;
  const bool hadTag = request_->valueForHeader("If-None-Match").has_value();
  fetchHistory_->updateRequest(*request_, isGet);
  historyAddedTag_ = !hadTag && request_->valueForHeader("If-None-Match");
}

bool VXTHTTPFetcher::authorizeRequest() {
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer;
  std::shared_ptr<platform::UrlRequest> request;
  {
    std::lock_guard lock(mutex_);
    authorizer = authorizer_;
    request = request_;
  }
  authorizer->authorizeRequest(
      request, [weak = weak_from_this()](VXTFetcherAuthorizationProtocol&,
                                         const std::shared_ptr<platform::UrlRequest>&,
                                         const std::optional<Error>& error) {
        if (const auto self = weak.lock()) self->authorizerFinished(error);
      });
  return true;
}

void VXTHTTPFetcher::authorizerFinished(const std::optional<Error>& error) {
  if (error)
    failToBegin(error);
  else
    beginFetchMayDelay(false, false);
}

void VXTHTTPFetcher::failToBegin(std::optional<Error> error) {
  const auto self = shared_from_this();
  const Error failure = error.value_or(defaultError());
  std::shared_ptr<platform::DispatchQueue> queue;
  {
    std::lock_guard lock(mutex_);
    queue = delegateQueue_;
  }
  if (queue) {
    finishFailedBegin(failure);
    return;
  }
  // Like every call of a fetch begun off the main thread without a queue: on the main queue.
  platform::DispatchQueue::main()->async([self, failure] { self->finishFailedBegin(failure); });
}

void VXTHTTPFetcher::finishFailedBegin(const Error& error) {
  const auto self = shared_from_this();
  std::shared_ptr<platform::DispatchQueue> queue;
  {
    std::lock_guard lock(mutex_);
    queue = delegateQueue_;
  }
  if (queue)
    deliverCallbacksOnQueue(std::nullopt, error);
  else
    deliverCallbacks(std::nullopt, error);
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> service;
  std::shared_ptr<VXTHTTPFetcher> keepAlive;
  {
    std::lock_guard lock(mutex_);
    releaseCallbacksLocked();
    service = service_;
    authorizer_.reset();
    deleteTemporaryDownloadFileLocked();
    keepAlive = std::move(keepAlive_);
  }
  if (service) service->fetcherDidStop(self);
}

// Cookies

void VXTHTTPFetcher::addCookiesToRequestLocked(platform::UrlRequest& request) const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  if (cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodSystemDefault ||
      cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodNone || !cookieStorage_)
    return;
  const auto cookies = cookieStorage_->cookiesForURL(request.url());
  if (cookies.empty()) return;
  const auto fields = platform::HttpCookie::requestHeaderFields(cookies);
  if (const auto value = fields.value("Cookie")) request.addValueForHeader("Cookie", *value);
}

void VXTHTTPFetcher::handleCookiesForResponseLocked(const platform::UrlResponse& response) const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  if (cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodSystemDefault ||
      cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodNone || !cookieStorage_ ||
      response.headers().empty())
    return;
  const auto cookies =
      platform::HttpCookie::cookiesFromResponseHeaders(response.headers(), response.url());
  if (!cookies.empty()) cookieStorage_->setCookies(cookies);
}

int VXTHTTPFetcher::cookieStorageMethod() const {
  std::lock_guard lock(mutex_);
  return cookieStorageMethod_;
}

void VXTHTTPFetcher::setCookieStorageMethod(int method) {
  std::lock_guard lock(mutex_);
  applyCookieStorageMethodLocked(method);
}

void VXTHTTPFetcher::applyCookieStorageMethodLocked(int method) {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  cookieStorageMethod_ = method;
  cookieStorage_.reset();
  if (method == kVXTHTTPFetcherCookieStorageMethodStatic) {
    cookieStorage_ = staticCookieStorage();
    if (!cookieStorage_) consoleLine("cookie storage requires VXTHTTPFetchHistory");
  } else if (method == kVXTHTTPFetcherCookieStorageMethodFetchHistory && fetchHistory_) {
    cookieStorage_ = fetchHistory_->cookieStorage();
  }
}

std::shared_ptr<VXTCookieStorageProtocol> VXTHTTPFetcher::cookieStorage() const {
  std::lock_guard lock(mutex_);
  return cookieStorage_;
}

std::shared_ptr<VXTHTTPFetchHistoryProtocol> VXTHTTPFetcher::fetchHistory() const {
  std::lock_guard lock(mutex_);
  return fetchHistory_;
}

void VXTHTTPFetcher::setFetchHistory(std::shared_ptr<VXTHTTPFetchHistoryProtocol> history) {
  std::lock_guard lock(mutex_);
  fetchHistory_ = std::move(history);
  if (fetchHistory_)
    applyCookieStorageMethodLocked(kVXTHTTPFetcherCookieStorageMethodFetchHistory);
  else if (cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodFetchHistory)
    applyCookieStorageMethodLocked(kVXTHTTPFetcherCookieStorageMethodStatic);
}

// Callbacks

void VXTHTTPFetcher::deliverCallbacks(const std::optional<Data>& data,
                                      const std::optional<Error>& error) {
  PLATFORM_ASSERT(!mutex_.isHeldByCurrentThread(), "Callbacks are made without the lock");
  std::shared_ptr<VXTHTTPFetcherDelegate> delegate;
  CompletionHandler completion;
  {
    std::lock_guard lock(mutex_);
    if (hasFinishedCall_) delegate = delegate_;
    completion = completionBlock_;
  }
  if (delegate) delegate->fetcherFinished(*this, data, error);
  if (completion) completion(data, error);
}

void VXTHTTPFetcher::deliverCallbacksOnQueue(const std::optional<Data>& data, const Error& error) {
  std::shared_ptr<platform::DispatchQueue> queue;
  std::shared_ptr<VXTHTTPFetcherDelegate> delegate;
  CompletionHandler completion;
  {
    std::lock_guard lock(mutex_);
    queue = delegateQueue_;
    if (hasFinishedCall_) delegate = delegate_;
    completion = completionBlock_;
  }
  queue->async([self = shared_from_this(), delegate, completion, data, error] {
    if (delegate) delegate->fetcherFinished(*self, data, error);
    if (completion) completion(data, error);
  });
}

void VXTHTTPFetcher::releaseCallbacksLocked() {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  delegate_.reset();
  hasFinishedCall_ = false;
  delegateQueue_.reset();
  completionBlock_ = nullptr;
  sentDataBlock_ = nullptr;
  receivedDataBlock_ = nullptr;
  retryBlock_ = nullptr;
}

// Stop

void VXTHTTPFetcher::stopFetching() {
  stopFetchReleasingCallbacks(true);
}

void VXTHTTPFetcher::stopFetchReleasingCallbacks(bool shouldReleaseCallbacks) {
  PLATFORM_ASSERT(!mutex_.isHeldByCurrentThread(), "The service is told without the lock");
  const auto self = shared_from_this();
  destroyRetryTimer();
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> service;
  std::shared_ptr<platform::UrlConnection> connection;
  {
    std::lock_guard lock(mutex_);
    service = service_;
    connection = std::move(connection_);
    connection_.reset();
  }
  if (connection) connection->cancel();
  sendStopNotificationIfNeeded();
  std::shared_ptr<VXTHTTPFetcher> keepAlive;
  {
    std::lock_guard lock(mutex_);
    if (authorizer_ && request_) authorizer_->stopAuthorizationForRequest(request_);
    if (shouldReleaseCallbacks) {
      releaseCallbacksLocked();
      authorizer_.reset();
      keepAlive = std::move(keepAlive_);
    }
    deleteTemporaryDownloadFileLocked();
  }
  if (service) service->fetcherDidStop(self);
  endBackgroundTask();
}

void VXTHTTPFetcher::sendStopNotificationIfNeeded() {
  PLATFORM_ASSERT(!mutex_.isHeldByCurrentThread(), "Notifications are posted without the lock");
  {
    std::lock_guard lock(mutex_);
    if (!stopNotificationNeeded_) return;
    stopNotificationNeeded_ = false;
  }
  platform::NotificationCenter::defaultCenter().post(kVXTHTTPFetcherStoppedNotification, this);
}

void VXTHTTPFetcher::deleteTemporaryDownloadFileLocked() {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  if (!downloadFile_) return;
  std::error_code ignored;
  std::filesystem::remove(downloadFile_->path(), ignored);
  downloadFile_.reset();
}

bool VXTHTTPFetcher::isFetching() const {
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer;
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> service;
  std::shared_ptr<platform::UrlRequest> request;
  {
    std::lock_guard lock(mutex_);
    if (connection_ || retryTimer_) return true;
    authorizer = authorizer_;
    service = service_;
    request = request_;
  }
  if (authorizer && request && authorizer->isAuthorizingRequest(request)) return true;
  return service &&
         service->isDelayingFetcher(std::const_pointer_cast<VXTHTTPFetcher>(shared_from_this()));
}

bool VXTHTTPFetcher::waitForCompletionWithTimeout(double seconds) {
  const auto done = [this] {
    std::lock_guard lock(mutex_);
    return (!connection_ || connectionEnded_) && !delegate_ && !completionBlock_ && !retryTimer_;
  };
  return waitInSlices(seconds, done);
}

bool VXTHTTPFetcher::waitInSlices(double seconds, const std::function<bool()>& done) {
  constexpr double kSlice = 0.001;
  return platform::RunLoop::current().runUntil(done, seconds, kSlice);
}

// Background task: the platform never expires one, so the id is bookkeeping only.

void VXTHTTPFetcher::beginBackgroundTaskLocked() {
  static std::atomic<unsigned long> nextIdentifier{1};
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  backgroundTaskIdentifier_ = nextIdentifier++;
}

void VXTHTTPFetcher::endBackgroundTask() {
  std::lock_guard lock(mutex_);
  backgroundTaskIdentifier_ = 0;
}

unsigned long VXTHTTPFetcher::backgroundTaskIdentifier() const {
  std::lock_guard lock(mutex_);
  return backgroundTaskIdentifier_;
}

void VXTHTTPFetcher::backgroundFetchExpired() {
  const auto self = shared_from_this();
  const Error error(kVXTHTTPFetcherErrorDomain, kVXTHTTPFetcherErrorBackgroundExpiration);
  if (delegateQueue())
    deliverCallbacksOnQueue(std::nullopt, error);
  else
    deliverCallbacks(std::nullopt, error);
  stopFetchReleasingCallbacks(false);
  std::shared_ptr<VXTHTTPFetcher> keepAlive;
  {
    std::lock_guard lock(mutex_);
    releaseCallbacksLocked();
    authorizer_.reset();
    keepAlive = std::move(keepAlive_);
  }
}

// Connection events

bool VXTHTTPFetcher::isLocalConnectionEvent(const platform::UrlConnection& connection) const {
  std::lock_guard lock(mutex_);
  return connection_.get() == &connection;
}

std::optional<platform::UrlRequest> VXTHTTPFetcher::willSendRequest(
    platform::UrlConnection& connection, platform::UrlRequest proposed,
    const platform::UrlResponse& redirectResponse) {
  if (!isLocalConnectionEvent(connection)) return std::nullopt;
  std::unique_lock lock(mutex_);
  handleCookiesForResponseLocked(redirectResponse);
  platform::UrlRequest next = *request_;
  const auto& current = request_->url();
  std::string scheme = current.scheme();
  // Never from HTTPS to HTTP; from HTTP to HTTPS is welcome.
  if (platform::equalsIgnoringAsciiCase(scheme, "http") &&
      platform::equalsIgnoringAsciiCase(proposed.url().scheme(), "https"))
    scheme = proposed.url().scheme();
  const auto url = platform::Url::parse(scheme + ":" + proposed.url().resourceSpecifier());
  if (!url) return std::nullopt;
  next.setUrl(*url);
  for (const auto& [name, value] : proposed.headers().fields()) next.headers().set(name, value);
  // Credentials and cookies of one origin never go to another; the jar adds the new one's own.
  if (!current.hasSameOrigin(*url)) {
    next.headers().remove("Authorization");
    next.headers().remove("Cookie");
  } else if (cookieStorage_ &&
             (cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodStatic ||
              cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodFetchHistory)) {
    next.headers().remove("Cookie");
  }
  addCookiesToRequestLocked(next);
  response_ = redirectResponse;
  VXTHTTPFetcherLogging::logFetchWithError(*this, std::nullopt);
  request_ = std::make_shared<platform::UrlRequest>(next);
  return next;
}

platform::UrlChallengeAnswer VXTHTTPFetcher::didReceiveAuthenticationChallenge(
    platform::UrlConnection& connection, const platform::UrlAuthenticationChallenge& challenge) {
  if (challenge.isServerTrust() ||
      challenge.authenticationMethod == platform::UrlAuthenticationChallenge::kMethodDefault)
    return platform::UrlChallengeAnswer::performDefaultHandling();
  {
    std::lock_guard lock(mutex_);
    const bool forProxy = challenge.protocol.starts_with("proxy");
    if (challenge.previousFailureCount <= 2 && (forProxy || mayAnswerChallengeLocked(challenge))) {
      auto answer = credential_;
      if (proxyCredential_ && forProxy) answer = proxyCredential_;
      if (answer) return platform::UrlChallengeAnswer::useCredential(*answer);
    }
    cancellingChallenge_ = true;
  }
  Error error(kVXTHTTPFetcherErrorDomain, kVXTHTTPFetcherErrorAuthenticationChallengeFailed,
              {{kVXTHTTPFetcherErrorChallengeKey, challenge}});
  connection.cancel();
  {
    std::lock_guard lock(mutex_);
    cancellingChallenge_ = false;
  }
  handleFailure(error);
  return platform::UrlChallengeAnswer::cancel();
}

// The credential is for the server the caller asked, not one a redirect led to, and a Basic
// answer would show it to anyone on the path of a plain connection.
bool VXTHTTPFetcher::mayAnswerChallengeLocked(
    const platform::UrlAuthenticationChallenge& challenge) const {
  if (!origin_) return false;
  const bool fromOrigin =
      platform::equalsIgnoringAsciiCase(challenge.protocol, origin_->scheme()) &&
      platform::equalsIgnoringAsciiCase(challenge.host, origin_->host()) &&
      challenge.port == origin_->effectivePort().value_or(0);
  const bool inTheClear =
      challenge.authenticationMethod == platform::UrlAuthenticationChallenge::kMethodHttpBasic &&
      !platform::equalsIgnoringAsciiCase(challenge.protocol, "https");
  return fromOrigin && !inTheClear;
}

void VXTHTTPFetcher::didReceiveResponse(platform::UrlConnection& connection,
                                        const platform::UrlResponse& response) {
  if (!isLocalConnectionEvent(connection)) return;
  std::lock_guard lock(mutex_);
  if (downloadedData_) downloadedData_->clear();
  if (downloadFile_) downloadFile_->truncate();
  downloadedLength_ = 0;
  response_ = response;
  handleCookiesForResponseLocked(response);
}

void VXTHTTPFetcher::didReceiveData(platform::UrlConnection& connection,
                                    std::span<const uint8_t> data) {
  if (!isLocalConnectionEvent(connection)) return;
  std::shared_ptr<VXTHTTPFetcherDelegate> delegate;
  ReceivedDataBlock block;
  std::optional<Data> soFar;
  std::optional<Error> writeFailure;
  {
    std::lock_guard lock(mutex_);
    if (connectionEnded_) return;
    if (downloadFile_) {
      writeFailure = downloadFile_->write(data);
      downloadedLength_ = downloadFile_->offset();
    } else {
      if (!downloadedData_) downloadedData_ = Data();
      downloadedData_->insert(downloadedData_->end(), data.begin(), data.end());
      downloadedLength_ = downloadedData_->size();
    }
    delegate = delegate_;
    block = receivedDataBlock_;
    if (delegate || block) soFar = downloadedData_;
  }
  if (writeFailure) {
    connection.cancel();
    handleFailure(Error(kVXTHTTPFetcherStatusDomain, kVXTHTTPFetcherErrorFileWriteFailed,
                        {{Error::kLocalizedDescriptionKey, writeFailure->localizedDescription()}}));
    return;
  }
  if (delegate) delegate->fetcherDidReceiveData(*this, soFar ? &*soFar : nullptr);
  if (block) block(soFar ? &*soFar : nullptr);
}

void VXTHTTPFetcher::didSendBodyData(platform::UrlConnection& connection, int64_t bytesWritten,
                                     int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) {
  if (!isLocalConnectionEvent(connection)) return;
  std::shared_ptr<VXTHTTPFetcherDelegate> delegate;
  SentDataBlock block;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
    block = sentDataBlock_;
  }
  if (delegate)
    delegate->fetcherDidSendBodyData(*this, bytesWritten, totalBytesWritten,
                                     totalBytesExpectedToWrite);
  if (block) block(bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
}

Error VXTHTTPFetcher::statusErrorLocked(int status) const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  Error::UserInfo info;
  if (downloadedData_ && !downloadedData_->empty())
    info[kVXTHTTPFetcherStatusDataKey] = *downloadedData_;
  return Error(kVXTHTTPFetcherStatusDomain, status, std::move(info));
}

void VXTHTTPFetcher::didFinishLoading(platform::UrlConnection& connection) {
  if (!isLocalConnectionEvent(connection)) return;
  const auto self = shared_from_this();
  std::unique_lock lock(mutex_);
  connectionEnded_ = true;
  if (fetchHistory_) {
    if (downloadFile_)
      fetchHistory_->removeCachedDataForRequest(*request_);
    else
      fetchHistory_->updateFetchHistoryWithRequest(*request_, response_,
                                                   downloadedData_.value_or(Data()));
  }
  int status = response_ ? response_->statusCode() : 0;
  if (status == kVXTHTTPFetcherStatusNotModified && fetchHistory_ &&
      fetchHistory_->shouldCacheETaggedData()) {
    if (const auto cached = fetchHistory_->cachedDataForRequest(*request_)) {
      VXTHTTPFetcherLogging::logFetchWithError(*this, std::nullopt);
      hasLoggedError_ = true;
      status = 200;
      if (downloadFile_) {
        if (downloadFile_->truncate() || downloadFile_->write(*cached))
          status = kVXTHTTPFetcherErrorFileWriteFailed;
        downloadedLength_ = downloadFile_->offset();
      } else {
        downloadedData_ = *cached;
        downloadedLength_ = cached->size();
      }
    } else if (historyAddedTag_ && !refetchedUnconditionally_) {
      // The body the tag stood for is gone, so the 304 answers nothing: ask once more, plainly.
      refetchedUnconditionally_ = true;
      lock.unlock();
      sendStopNotificationIfNeeded();
      retryFetch();
      return;
    }
  }

  std::optional<Error> error;
  bool retry = false;
  if (static_cast<unsigned>(status) < 300) {
    if (downloadPath_ && downloadFile_) {
      downloadFile_->close();
      // Never remove the target first: it keeps its old content until the new is in place.
      if (const auto failure = platform::replaceFile(downloadFile_->path(), *downloadPath_))
        error = *failure;
      else
        downloadFile_.reset();
    }
  } else {
    if (!hasLoggedError_) {
      VXTHTTPFetcherLogging::logFetchWithError(*this, std::nullopt);
      hasLoggedError_ = true;
    }
    lock.unlock();
    retry = shouldRetryNowForStatus(status, std::nullopt);
    lock.lock();
    if (!retry) error = statusErrorLocked(status);
  }
  const auto data = downloadFile_ || downloadPath_ ? std::nullopt : downloadedData_;
  lock.unlock();

  if (retry) {
    beginRetryTimer();
    sendStopNotificationIfNeeded();
  } else {
    sendStopNotificationIfNeeded();
    deliverCallbacks(data, error);
    stopFetchReleasingCallbacks(true);
  }
  lock.lock();
  if (!hasLoggedError_ && !deferResponseBodyLogging_)
    VXTHTTPFetcherLogging::logFetchWithError(*this, std::nullopt);
}

void VXTHTTPFetcher::didFailWithError(platform::UrlConnection& connection, const Error& error) {
  {
    std::lock_guard lock(mutex_);
    if (!connection_ || connection_.get() != &connection || cancellingChallenge_) return;
    connectionEnded_ = true;
  }
  handleFailure(error);
}

void VXTHTTPFetcher::handleFailure(const Error& error) {
  const auto self = shared_from_this();
  {
    std::lock_guard lock(mutex_);
    connectionEnded_ = true;
    VXTHTTPFetcherLogging::logFetchWithError(*this, error);
  }
  sendStopNotificationIfNeeded();
  if (shouldRetryNowForStatus(0, error)) {
    beginRetryTimer();
    return;
  }
  stopAndDeliver(std::nullopt, error);
}

void VXTHTTPFetcher::stopAndDeliver(const std::optional<Data>& data,
                                    const std::optional<Error>& error) {
  deliverCallbacks(data, error);
  stopFetchReleasingCallbacks(true);
}

// Retry

bool VXTHTTPFetcher::isRetryEnabled() const {
  std::lock_guard lock(mutex_);
  return retryEnabled_;
}

void VXTHTTPFetcher::setRetryEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (enabled && !retryEnabled_) {
    minRetryInterval_ = randomMinRetryInterval();
    maxRetryInterval_ = -1;
    retryFactor_ = 2.0;
    lastRetryInterval_ = 0;
  }
  retryEnabled_ = enabled;
}

double VXTHTTPFetcher::minRetryInterval() const {
  std::lock_guard lock(mutex_);
  return minRetryInterval_;
}

void VXTHTTPFetcher::setMinRetryInterval(double seconds) {
  std::lock_guard lock(mutex_);
  minRetryInterval_ = seconds > 0 ? seconds : randomMinRetryInterval();
}

double VXTHTTPFetcher::maxRetryInterval() const {
  std::lock_guard lock(mutex_);
  return maxRetryInterval_;
}

void VXTHTTPFetcher::setMaxRetryInterval(double seconds) {
  std::lock_guard lock(mutex_);
  maxRetryInterval_ = seconds > 0 ? seconds : -1;
}

double VXTHTTPFetcher::retryFactor() const {
  std::lock_guard lock(mutex_);
  return retryFactor_;
}

void VXTHTTPFetcher::setRetryFactor(double factor) {
  std::lock_guard lock(mutex_);
  retryFactor_ = factor;
}

unsigned VXTHTTPFetcher::retryCount() const {
  std::lock_guard lock(mutex_);
  return retryCount_;
}

double VXTHTTPFetcher::nextRetryInterval() const {
  std::lock_guard lock(mutex_);
  return nextRetryIntervalLocked();
}

double VXTHTTPFetcher::nextRetryIntervalLocked() const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  double interval = lastRetryInterval_ * retryFactor_;
  if (interval >= maxRetryInterval_) interval = maxRetryInterval_;
  if (interval <= minRetryInterval_) interval = minRetryInterval_;
  return interval;
}

bool VXTHTTPFetcher::isRetryError(const Error& error) {
  if (error.domain() == kVXTHTTPFetcherStatusDomain)
    return error.code() == 408 || error.code() == 503 || error.code() == 504;
  if (error.domain() == platform::UrlError::kDomain)
    return error.code() == platform::UrlError::kTimedOut ||
           error.code() == platform::UrlError::kNetworkConnectionLost;
  return false;
}

bool VXTHTTPFetcher::shouldRetryNowForStatus(int status, std::optional<Error> error) {
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer;
  bool refreshCandidate = false;
  {
    std::lock_guard lock(mutex_);
    authorizer = authorizer_;
    refreshCandidate = authorizer && !hasAttemptedAuthRefresh_ && status == 401;
  }
  bool willRefresh = false;
  if (refreshCandidate && authorizer->primeForRefresh().value_or(false)) {
    std::lock_guard lock(mutex_);
    hasAttemptedAuthRefresh_ = true;
    if (request_) request_->headers().remove("Authorization");
    willRefresh = true;
  }
  bool backOff = false;
  {
    std::lock_guard lock(mutex_);
    const double elapsed = initialRequestDate_ ? uptime() - *initialRequestDate_ : 0;
    backOff = retryEnabled_ && nextRetryIntervalLocked() < maxRetryInterval_ &&
              (maxRetryInterval_ <= -1 || elapsed <= 3 * maxRetryInterval_);
  }
  if (!willRefresh && !backOff) return false;
  if (!error) {
    std::lock_guard lock(mutex_);
    error = statusErrorLocked(status);
  }
  bool answer = willRefresh || isRetryError(*error);
  std::shared_ptr<VXTHTTPFetcherDelegate> delegate;
  RetryBlock block;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
    block = retryBlock_;
  }
  if (delegate)
    if (const auto decision = delegate->fetcherWillRetry(*this, answer, *error)) answer = *decision;
  if (block) answer = block(answer, *error);
  return answer;
}

void VXTHTTPFetcher::beginRetryTimer() {
  if (delegateQueue() && !platform::isMainThread()) {
    platform::RunLoop::main().post([self = shared_from_this()] { self->beginRetryTimer(); });
    return;
  }
  double interval = nextRetryInterval();
  {
    std::lock_guard lock(mutex_);
    // A refresh retry before back-off was ever set up runs at once.
    if (interval >= maxRetryInterval_) interval = maxRetryInterval_;
  }
  primeRetryTimerWithNewTimeInterval(interval);
  platform::NotificationCenter::defaultCenter().post(kVXTHTTPFetcherRetryDelayStartedNotification,
                                                     this);
}

void VXTHTTPFetcher::primeRetryTimerWithNewTimeInterval(double seconds) {
  destroyRetryTimer();
  std::lock_guard lock(mutex_);
  lastRetryInterval_ = seconds;
  auto& loop = delegateQueue_ ? platform::RunLoop::main() : platform::RunLoop::current();
  retryTimer_ = platform::Timer::scheduled(loop, std::max(seconds, 0.0), false,
                                           [weak = weak_from_this()](platform::Timer&) {
                                             const auto self = weak.lock();
                                             if (!self) return;
                                             self->destroyRetryTimer();
                                             {
                                               std::lock_guard lock(self->mutex_);
                                               ++self->retryCount_;
                                             }
                                             self->retryFetch();
                                           });
}

void VXTHTTPFetcher::destroyRetryTimer() {
  std::shared_ptr<platform::Timer> timer;
  {
    std::lock_guard lock(mutex_);
    timer = std::move(retryTimer_);
    retryTimer_.reset();
  }
  // Letting the timer go stops it; it may be firing on its loop right now, which keeps it.
  if (!timer) return;
  platform::NotificationCenter::defaultCenter().post(kVXTHTTPFetcherRetryDelayStoppedNotification,
                                                     this);
}

bool VXTHTTPFetcher::isRetryTimerArmed() const {
  std::lock_guard lock(mutex_);
  return retryTimer_ != nullptr;
}

void VXTHTTPFetcher::retryFetch() {
  stopFetchReleasingCallbacks(false);
  beginFetchMayDelay(true, true);
}

// Plain accessors

std::shared_ptr<platform::UrlRequest> VXTHTTPFetcher::mutableRequest() const {
  std::lock_guard lock(mutex_);
  return request_;
}

void VXTHTTPFetcher::setMutableRequest(std::optional<platform::UrlRequest> request) {
  std::lock_guard lock(mutex_);
  historyAddedTag_ = false;
  request_ = request ? std::make_shared<platform::UrlRequest>(std::move(*request)) : nullptr;
}

std::optional<VXTHTTPFetcher::Data> VXTHTTPFetcher::postData() const {
  std::lock_guard lock(mutex_);
  return postData_;
}

void VXTHTTPFetcher::setPostData(std::optional<Data> data) {
  std::lock_guard lock(mutex_);
  postData_ = std::move(data);
}

void VXTHTTPFetcher::setPostStream(std::shared_ptr<platform::InputStream> stream) {
  std::lock_guard lock(mutex_);
  postStream_ = std::move(stream);
}

int VXTHTTPFetcher::statusCode() const {
  std::lock_guard lock(mutex_);
  return response_ ? response_->statusCode() : 0;
}

std::optional<platform::HttpHeaders> VXTHTTPFetcher::responseHeaders() const {
  std::lock_guard lock(mutex_);
  if (!response_ || response_->statusCode() == 0) return std::nullopt;
  return response_->headers();
}

std::optional<platform::UrlResponse> VXTHTTPFetcher::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

std::optional<VXTHTTPFetcher::Data> VXTHTTPFetcher::downloadedData() const {
  std::lock_guard lock(mutex_);
  return downloadedData_;
}

uint64_t VXTHTTPFetcher::downloadedLength() const {
  std::lock_guard lock(mutex_);
  return downloadedLength_;
}

std::optional<std::string> VXTHTTPFetcher::downloadPath() const {
  std::lock_guard lock(mutex_);
  return downloadPath_;
}

void VXTHTTPFetcher::setDownloadPath(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  downloadPath_ = std::move(path);
}

std::optional<std::string> VXTHTTPFetcher::temporaryDownloadPath() const {
  std::lock_guard lock(mutex_);
  if (!downloadFile_) return std::nullopt;
  return downloadFile_->path();
}

std::shared_ptr<VXTHTTPFetcherDelegate> VXTHTTPFetcher::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void VXTHTTPFetcher::setSentDataBlock(SentDataBlock block) {
  std::lock_guard lock(mutex_);
  sentDataBlock_ = std::move(block);
}

void VXTHTTPFetcher::setReceivedDataBlock(ReceivedDataBlock block) {
  std::lock_guard lock(mutex_);
  receivedDataBlock_ = std::move(block);
}

void VXTHTTPFetcher::setRetryBlock(RetryBlock block) {
  std::lock_guard lock(mutex_);
  retryBlock_ = std::move(block);
}

std::shared_ptr<platform::DispatchQueue> VXTHTTPFetcher::delegateQueue() const {
  std::lock_guard lock(mutex_);
  return delegateQueue_;
}

void VXTHTTPFetcher::setDelegateQueue(std::shared_ptr<platform::DispatchQueue> queue) {
  std::lock_guard lock(mutex_);
  delegateQueue_ = std::move(queue);
}

std::shared_ptr<VXTFetcherAuthorizationProtocol> VXTHTTPFetcher::authorizer() const {
  std::lock_guard lock(mutex_);
  return authorizer_;
}

void VXTHTTPFetcher::setAuthorizer(std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer) {
  std::lock_guard lock(mutex_);
  authorizer_ = std::move(authorizer);
}

std::shared_ptr<VXTHTTPFetcherServiceProtocol> VXTHTTPFetcher::service() const {
  std::lock_guard lock(mutex_);
  return service_;
}

void VXTHTTPFetcher::setService(std::shared_ptr<VXTHTTPFetcherServiceProtocol> service) {
  std::lock_guard lock(mutex_);
  service_ = std::move(service);
}

std::optional<std::string> VXTHTTPFetcher::serviceHost() const {
  std::lock_guard lock(mutex_);
  return serviceHost_;
}

void VXTHTTPFetcher::setServiceHost(std::optional<std::string> host) {
  std::lock_guard lock(mutex_);
  serviceHost_ = std::move(host);
}

long VXTHTTPFetcher::servicePriority() const {
  std::lock_guard lock(mutex_);
  return servicePriority_;
}

void VXTHTTPFetcher::setServicePriority(long priority) {
  std::lock_guard lock(mutex_);
  servicePriority_ = priority;
}

platform::RunLoop* VXTHTTPFetcher::thread() const {
  std::lock_guard lock(mutex_);
  return thread_;
}

void VXTHTTPFetcher::setThread(platform::RunLoop* loop) {
  std::lock_guard lock(mutex_);
  thread_ = loop;
}

std::optional<platform::UrlCredential> VXTHTTPFetcher::credential() const {
  std::lock_guard lock(mutex_);
  return credential_;
}

void VXTHTTPFetcher::setCredential(std::optional<platform::UrlCredential> credential) {
  std::lock_guard lock(mutex_);
  credential_ = std::move(credential);
}

std::optional<platform::UrlCredential> VXTHTTPFetcher::proxyCredential() const {
  std::lock_guard lock(mutex_);
  return proxyCredential_;
}

void VXTHTTPFetcher::setProxyCredential(std::optional<platform::UrlCredential> credential) {
  std::lock_guard lock(mutex_);
  proxyCredential_ = std::move(credential);
}

std::vector<std::string> VXTHTTPFetcher::allowedInsecureSchemes() const {
  std::lock_guard lock(mutex_);
  return allowedInsecureSchemes_;
}

void VXTHTTPFetcher::setAllowedInsecureSchemes(std::vector<std::string> schemes) {
  std::lock_guard lock(mutex_);
  allowedInsecureSchemes_ = std::move(schemes);
}

bool VXTHTTPFetcher::allowLocalhostRequest() const {
  std::lock_guard lock(mutex_);
  return allowLocalhostRequest_;
}

void VXTHTTPFetcher::setAllowLocalhostRequest(bool allow) {
  std::lock_guard lock(mutex_);
  allowLocalhostRequest_ = allow;
}

bool VXTHTTPFetcher::shouldFetchInBackground() const {
  std::lock_guard lock(mutex_);
  return shouldFetchInBackground_;
}

void VXTHTTPFetcher::setShouldFetchInBackground(bool value) {
  std::lock_guard lock(mutex_);
  shouldFetchInBackground_ = value;
}

std::any VXTHTTPFetcher::userData() const {
  std::lock_guard lock(mutex_);
  return userData_;
}

void VXTHTTPFetcher::setUserData(std::any value) {
  std::lock_guard lock(mutex_);
  userData_ = std::move(value);
}

std::map<std::string, std::any> VXTHTTPFetcher::properties() const {
  std::lock_guard lock(mutex_);
  return properties_.value_or(std::map<std::string, std::any>{});
}

void VXTHTTPFetcher::setProperties(std::map<std::string, std::any> properties) {
  std::lock_guard lock(mutex_);
  properties_ = std::move(properties);
}

void VXTHTTPFetcher::setProperty(const std::string& key, std::any value) {
  std::lock_guard lock(mutex_);
  if (!value.has_value()) {
    if (properties_) properties_->erase(key);
    return;
  }
  if (!properties_) properties_.emplace();
  (*properties_)[key] = std::move(value);
}

std::any VXTHTTPFetcher::propertyForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (!properties_) return {};
  const auto found = properties_->find(key);
  return found == properties_->end() ? std::any() : found->second;
}

void VXTHTTPFetcher::addPropertiesFromDictionary(
    const std::map<std::string, std::any>& properties) {
  std::lock_guard lock(mutex_);
  if (!properties_) properties_.emplace();
  for (const auto& [key, value] : properties) (*properties_)[key] = value;
}

std::optional<std::string> VXTHTTPFetcher::comment() const {
  std::lock_guard lock(mutex_);
  return comment_;
}

void VXTHTTPFetcher::setComment(std::optional<std::string> comment) {
  std::lock_guard lock(mutex_);
  comment_ = std::move(comment);
}

std::optional<std::string> VXTHTTPFetcher::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void VXTHTTPFetcher::setLog(std::optional<std::string> log) {
  std::lock_guard lock(mutex_);
  log_ = std::move(log);
}

std::optional<std::string> VXTHTTPFetcher::logRequestBody() const {
  std::lock_guard lock(mutex_);
  return logRequestBody_;
}

void VXTHTTPFetcher::setLogRequestBody(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  logRequestBody_ = std::move(text);
}

std::optional<std::string> VXTHTTPFetcher::logResponseBody() const {
  std::lock_guard lock(mutex_);
  return logResponseBody_;
}

void VXTHTTPFetcher::setLogResponseBody(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  logResponseBody_ = std::move(text);
}

bool VXTHTTPFetcher::shouldDeferResponseBodyLogging() const {
  std::lock_guard lock(mutex_);
  return deferResponseBodyLogging_;
}

void VXTHTTPFetcher::setShouldDeferResponseBodyLogging(bool defer) {
  bool writeNow = false;
  {
    std::lock_guard lock(mutex_);
    writeNow = deferResponseBodyLogging_ && !defer && !hasLoggedError_;
    deferResponseBodyLogging_ = defer;
  }
  if (writeNow)
    platform::RunLoop::main().post([self = shared_from_this()] {
      std::lock_guard lock(self->mutex_);
      VXTHTTPFetcherLogging::logFetchWithError(*self, std::nullopt);
    });
}

std::string VXTHTTPFetcher::description() const {
  std::lock_guard lock(mutex_);
  return platform::format("%@ %p (%@)", "VXTHTTPFetcher", static_cast<const void*>(this),
                          request_ ? request_->url().absoluteString() : std::string("(null)"));
}
