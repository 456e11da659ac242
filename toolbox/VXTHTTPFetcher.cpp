/*
 * Runs one HTTP fetch at a time. A begin call stores the callbacks, and beginFetchMayDelay then
 * checks the request, lets the service hold it back and the authorizer sign it, and starts a
 * connection. Connection events gather the response and body until didFinishLoading or
 * handleFailure settles the outcome, which either arms the retry timer or goes to the delegate and
 * handler before stopFetchReleasingCallbacks drops them. Shared state is guarded by mutex_, which
 * is released for callbacks, notifications and calls to the service. keepAlive_ holds the fetcher
 * from begin until that release.
 */
#include "toolbox/VXTHTTPFetcher.h"

#include <algorithm>
#include <cctype>

#include "internal/VXTHTTPFetcherSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Text.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTHTTPFetcherLogging.h"

using platform::Error;
using vxt_http_fetcher::consoleLine;
using vxt_http_fetcher::uptime;

namespace {

Error defaultError() {
  return Error(kVXTHTTPFetcherErrorDomain, kVXTHTTPFetcherErrorDownloadFailed);
}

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
  // Text that does not parse still yields a fetcher, but one without a request; the failure is
  // reported through the callbacks when it begins.
  const auto url = platform::Url::parse(text);
  return fetcherWithRequest(url ? std::optional(platform::UrlRequest(*url)) : std::nullopt);
}

VXTHTTPFetcher::VXTHTTPFetcher(platform::PassKey<VXTHTTPFetcher>,
                               std::optional<platform::UrlRequest> request) {
  // The request lives in a shared object because the authorizer signs it in place, perhaps long
  // after authorizeRequest returned.
  if (request) request_ = std::make_shared<platform::UrlRequest>(std::move(*request));
  std::lock_guard lock(mutex_);
  applyCookieStorageMethodLocked(staticCookieStorage()
                                     ? kVXTHTTPFetcherCookieStorageMethodStatic
                                     : kVXTHTTPFetcherCookieStorageMethodSystemDefault);
}

// keepAlive_ is a strong reference to the fetcher itself, so this can't run between a begin and
// the stop or failed begin that clears it.
VXTHTTPFetcher::~VXTHTTPFetcher() {
  if (connection_) connection_->cancel();
  if (downloadFile_) std::filesystem::remove(downloadFile_->path());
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
    // Tells a delegate that is owed the outcome from one that only follows progress.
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
    // A delegate that is already set still gets the progress calls, but the outcome goes to the
    // handler alone.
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
  // isFetching takes the lock itself and calls the authorizer and the service, so the lock above
  // is released first.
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

// origin_ keeps the URL the caller asked for. A redirect replaces request_, and
// mayAnswerChallengeLocked still needs the first server to decide who may receive the credential.
// Clearing the flag grants this fetch one plain refetch after an unusable 304.
void VXTHTTPFetcher::startedFromCallerLocked() {
  origin_ = request_ ? std::optional(request_->url()) : std::nullopt;
  refetchedUnconditionally_ = false;
}

bool VXTHTTPFetcher::isRequestGet(const platform::UrlRequest& request) const {
  // The override header outranks the real method: a POST that carries "GET" there counts as a GET.
  // The comparison is case-sensitive, and an empty method counts as GET.
  const auto method = request.valueForHeader("X-HTTP-Method-Override").value_or(request.method());
  return method.empty() || method == "GET";
}

bool VXTHTTPFetcher::passesSchemePolicyLocked(const platform::Url& url) const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  if (url.scheme().empty() || platform::equalsIgnoringAsciiCase(url.scheme(), "https")) return true;
  const auto& host = url.host();
  if (platform::equalsIgnoringAsciiCase(host, "localhost") || host == "::1" ||
      host == "127.0.0.1") {
    // Localhost is settled here, before the list of allowed schemes is read, so having "http" on
    // that list does not open localhost.
    if (allowLocalhostRequest_) return true;
    consoleLine("Localhost fetch disallowed for " + url.absoluteString());
    return false;
  }
  for (const auto& scheme : allowedInsecureSchemes_)
    if (platform::equalsIgnoringAsciiCase(scheme, url.scheme())) return true;
  consoleLine("Fetch disallowed for " + url.absoluteString());
  return false;
}

// Returns true also when the start is merely postponed by the service or the authorizer.
// authorizerFinished comes back in with both flags false, so the request is not queued or signed a
// second time.
bool VXTHTTPFetcher::beginFetchMayDelay(bool mayDelay, bool mayAuthorize) {
  std::unique_lock lock(mutex_);
  keepAlive_ = shared_from_this();
  if (connection_ && !connectionEnded_) {
    // failToBegin takes the lock itself and can lead straight to callbacks, so the lock has to be
    // released before the call.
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
  // A retry passes here too, so bytes from an earlier attempt never mix with the new body.
  downloadedData_.reset();
  downloadedLength_ = 0;

  if (mayDelay && service_) {
    const auto service = service_;
    lock.unlock();
    // A no from the service still counts as a successful begin: the fetch waits with the service,
    // and isFetching learns of it through isDelayingFetcher.
    if (!service->fetcherShouldBeginFetching(shared_from_this())) return true;
    lock.lock();
  }

  bool isGet = isRequestGet(*request_);
  // A body turns a GET into a POST and leaves a method such as PUT alone. postData_ wins when both
  // sources are set, and isGet is cleared so that the steps below don't treat the upload as a GET.
  if (postData_ || postStream_) {
    if (isGet) request_->setMethod("POST");
    if (postData_)
      request_->setBody(postData_);
    else
      request_->setBodyStream(VXTHTTPFetcherLogging::streamForUpload(*this, postStream_));
    isGet = false;
  }

  // Signing comes after the method and body are settled. The conditional header and the cookies
  // are added only once the fetch re-enters with mayAuthorize false.
  if (mayAuthorize && authorizer_ && !authorizer_->isAuthorizedRequest(*request_)) {
    lock.unlock();
    return authorizeRequest();
  }

  if (fetchHistory_) updateConditionalRequestLocked(isGet);
  // Zero or less means that no limit was chosen: a GET or HEAD then gets 60 and other methods 600.
  // A positive value set earlier is kept.
  if (retryEnabled_ && maxRetryInterval_ <= 0)
    maxRetryInterval_ = isGet || request_->method() == "HEAD" ? 60 : 600;
  addCookiesToRequestLocked(*request_);

  std::optional<Error> fileError;
  // Opened before the connection is created, so a file that can't be opened fails the fetch before
  // anything is sent.
  if (!openDownloadFileLocked(&fileError)) {
    lock.unlock();
    failToBegin(fileError);
    return false;
  }

  // A queue the connection can't use is dropped. Off the main thread the main queue then takes its
  // place, while on the main thread the connection keeps its default delivery.
  if (delegateQueue_ && !platform::UrlConnection::canUseDelegateQueue(*delegateQueue_))
    delegateQueue_.reset();
  if (!delegateQueue_ && !platform::isMainThread())
    delegateQueue_ = platform::DispatchQueue::main();
  // An engaged downloadedData_ means that the body is gathered in memory; with a download file it
  // stays empty, and the progress callbacks get null.
  if (!downloadFile_) downloadedData_ = Data();

  connectionEnded_ = false;
  // The connection gets only a weak reference to the fetcher. It starts under the lock, so an
  // event on another thread waits in isLocalConnectionEvent until the fields below are set.
  connection_ = platform::UrlConnection::create(*request_, weak_from_this());
  if (delegateQueue_) connection_->setDelegateQueue(delegateQueue_);
  connection_->start();

  backgroundTaskIdentifier_ = 0;
  if (shouldFetchInBackground_) beginBackgroundTaskLocked();
  // Set on the first attempt only, so retries go on measuring from the original start.
  if (!initialRequestDate_) initialRequestDate_ = uptime();
  stopNotificationNeeded_ = true;
  lock.unlock();
  platform::NotificationCenter::defaultCenter().post(kVXTHTTPFetcherStartedNotification, this);
  return true;
}

bool VXTHTTPFetcher::authorizeRequest() {
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer;
  std::shared_ptr<platform::UrlRequest> request;
  {
    std::lock_guard lock(mutex_);
    authorizer = authorizer_;
    request = request_;
  }
  // Called without the lock because the authorizer may answer at once, and that answer enters
  // beginFetchMayDelay, which locks. The weak capture turns a late answer into nothing once the
  // fetcher is gone.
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
  // With a queue this can run at once, since deliverCallbacksOnQueue posts the callbacks there
  // instead of calling them inside the begin.
  if (queue) {
    finishFailedBegin(failure);
    return;
  }
  // Like every call of a fetch begun off the main thread without a queue: on the main queue.
  platform::DispatchQueue::main()->async([self, failure] { self->finishFailedBegin(failure); });
}

void VXTHTTPFetcher::finishFailedBegin(const Error& error) {
  // Keeps the fetcher alive through the service call at the end, even when keepAlive_ held the
  // last other reference.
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

// Callbacks

void VXTHTTPFetcher::deliverCallbacks(const std::optional<Data>& data,
                                      const std::optional<Error>& error) {
  PLATFORM_ASSERT(!mutex_.isHeldByCurrentThread(), "Callbacks are made without the lock");
  std::shared_ptr<VXTHTTPFetcherDelegate> delegate;
  CompletionHandler completion;
  {
    // The callbacks are copied under the lock and called after it, so they may call back into the
    // fetcher without deadlock.
    std::lock_guard lock(mutex_);
    if (hasFinishedCall_) delegate = delegate_;
    completion = completionBlock_;
  }
  if (delegate) delegate->fetcherFinished(*this, data, error);
  if (completion) completion(data, error);
}

// Needs a delegateQueue_, which callers check first. The callbacks are captured by value, so
// releaseCallbacksLocked may clear the members before the queue gets to run them.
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

// waitForCompletionWithTimeout reads the cleared delegate_ and completionBlock_ as the sign that
// the fetch is over, so callers release them only after delivering or queuing the outcome.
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

// With false the callbacks, the authorizer and keepAlive_ survive the stop; backgroundFetchExpired
// uses this and releases them itself.
void VXTHTTPFetcher::stopFetchReleasingCallbacks(bool shouldReleaseCallbacks) {
  PLATFORM_ASSERT(!mutex_.isHeldByCurrentThread(), "The service is told without the lock");
  const auto self = shared_from_this();
  destroyRetryTimer();
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> service;
  std::shared_ptr<platform::UrlConnection> connection;
  {
    std::lock_guard lock(mutex_);
    service = service_;
    // Once connection_ is empty, isLocalConnectionEvent rejects further events from the old
    // connection, including those its cancellation may cause.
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
    // Tested and cleared in one locked step, so a started connection gives a single stopped
    // notification although both the end of the load and the stop call this.
    if (!stopNotificationNeeded_) return;
    stopNotificationNeeded_ = false;
  }
  platform::NotificationCenter::defaultCenter().post(kVXTHTTPFetcherStoppedNotification, this);
}

// A fetch counts as running while it has a connection or a retry timer, is being signed, or waits
// with the service. The last two are asked without the lock, on copied pointers.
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

// Runs the caller's run loop in slices of 0.001, which lets events due on that loop arrive during
// the wait. Released callbacks are part of the condition, so the wait covers delivery as well as
// the transfer.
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
  // Counting starts at 1 because 0 stands for no task.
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
  // The callbacks have been called or queued by now; this stop leaves them set, and the block
  // below releases them with the authorizer and keepAlive_.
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
  // Cookies from the redirect are handled before addCookiesToRequestLocked runs below, so the next
  // hop can already send them.
  handleCookiesForResponseLocked(redirectResponse);
  // The current request is the base, so its method, body and headers carry over; the proposed one
  // contributes its URL and header fields.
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
  // response_ is set and logged while request_ is still the old one, so the log pairs the redirect
  // with the request that caused it.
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
    // Failure counts 0, 1 and 2 may be answered, which gives a credential three tries; at 3 the
    // fetch fails.
    if (challenge.previousFailureCount <= 2 && (forProxy || mayAnswerChallengeLocked(challenge))) {
      auto answer = credential_;
      if (proxyCredential_ && forProxy) answer = proxyCredential_;
      if (answer) return platform::UrlChallengeAnswer::useCredential(*answer);
    }
    // Makes didFailWithError ignore a failure caused by the cancel below, so the outcome is
    // reported once, with the challenge in its error.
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
  // Only Basic is held back on a connection without HTTPS; other methods are still answered there
  // for the origin.
  const bool inTheClear =
      challenge.authenticationMethod == platform::UrlAuthenticationChallenge::kMethodHttpBasic &&
      !platform::equalsIgnoringAsciiCase(challenge.protocol, "https");
  return fromOrigin && !inTheClear;
}

void VXTHTTPFetcher::didReceiveResponse(platform::UrlConnection& connection,
                                        const platform::UrlResponse& response) {
  if (!isLocalConnectionEvent(connection)) return;
  std::lock_guard lock(mutex_);
  // One connection may deliver several responses, and each starts the body afresh. clear() leaves
  // downloadedData_ engaged, so later bytes still go to memory.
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
    writeFailure = appendReceivedDataLocked(data);
    delegate = delegate_;
    block = receivedDataBlock_;
    // Listeners get the whole body so far, not just the new chunk. The copy grows with the body,
    // so it is made only when someone is there to receive it.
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
  // An error status often comes with an explanation in the body, so it travels in the error. A
  // body that went to a file, or an empty one, is left out.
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
    // A body written to a file is not in memory to be remembered, so the entry for the request is
    // dropped instead of stored.
    if (downloadFile_)
      fetchHistory_->removeCachedDataForRequest(*request_);
    else
      fetchHistory_->updateFetchHistoryWithRequest(*request_, response_,
                                                   downloadedData_.value_or(Data()));
  }
  int status = response_ ? response_->statusCode() : 0;
  if (status == kVXTHTTPFetcherStatusNotModified && fetchHistory_ &&
      fetchHistory_->shouldCacheETaggedData()) {
    // The caller sees a 304 with a remembered body as a plain 200. It is logged first, while the
    // real status and exchange still stand.
    if (const auto cached = fetchHistory_->cachedDataForRequest(*request_)) {
      VXTHTTPFetcherLogging::logFetchWithError(*this, std::nullopt);
      hasLoggedError_ = true;
      status = 200;
      if (!storeCachedBodyLocked(*cached)) status = kVXTHTTPFetcherErrorFileWriteFailed;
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
  // The cast sends negative codes to the error branch: -1 becomes 4294967295 with a 32-bit int. A
  // missing response has status 0 and counts as success.
  if (static_cast<unsigned>(status) < 300) {
    error = moveDownloadIntoPlaceLocked();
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
  // A download to a file reports no data. The path is tested too, so this also holds when
  // downloadFile_ is no longer set.
  const auto data = downloadFile_ || downloadPath_ ? std::nullopt : downloadedData_;
  lock.unlock();

  // Before a retry nothing is delivered or released, so the same delegate and handler receive the
  // later outcome.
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

// Each failed attempt is logged, even one that is retried. The retry decision gets status 0
// because the error, not a response, describes the failure.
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

// Delivery comes first despite the name, since the stop releases the callbacks and would leave
// nobody to tell.
void VXTHTTPFetcher::stopAndDeliver(const std::optional<Data>& data,
                                    const std::optional<Error>& error) {
  deliverCallbacks(data, error);
  stopFetchReleasingCallbacks(true);
}
