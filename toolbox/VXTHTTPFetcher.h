#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/CheckedMutex.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Error.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TemporaryFile.h"
#include "platform/core/Timer.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlCredential.h"
#include "toolbox/VXTCookieStorage.h"
#include "toolbox/VXTFetcherAuthorizationProtocol.h"
#include "toolbox/VXTHTTPFetchHistoryProtocol.h"
#include "toolbox/VXTHTTPFetcherDelegate.h"
#include "toolbox/VXTHTTPFetcherServiceProtocol.h"

inline constexpr const char* kVXTHTTPFetcherStartedNotification =
    "kVXTHTTPFetcherStartedNotification";
inline constexpr const char* kVXTHTTPFetcherStoppedNotification =
    "kVXTHTTPFetcherStoppedNotification";
inline constexpr const char* kVXTHTTPFetcherRetryDelayStartedNotification =
    "kVXTHTTPFetcherRetryDelayStartedNotification";
inline constexpr const char* kVXTHTTPFetcherRetryDelayStoppedNotification =
    "kVXTHTTPFetcherRetryDelayStoppedNotification";

inline constexpr const char* kVXTHTTPFetcherErrorDomain = "com.veltra.VXTHTTPFetcher";
inline constexpr const char* kVXTHTTPFetcherStatusDomain = "com.veltra.HTTPStatus";
inline constexpr const char* kVXTHTTPFetcherErrorChallengeKey = "challenge";
inline constexpr const char* kVXTHTTPFetcherStatusDataKey = "data";

enum VXTCookieStorageMethod : int {
  kVXTHTTPFetcherCookieStorageMethodStatic = 0,
  kVXTHTTPFetcherCookieStorageMethodFetchHistory = 1,
  kVXTHTTPFetcherCookieStorageMethodSystemDefault = 2,
  kVXTHTTPFetcherCookieStorageMethodNone = 3,
};

enum VXTHTTPFetcherError : long {
  kVXTHTTPFetcherErrorDownloadFailed = -1,
  kVXTHTTPFetcherErrorAuthenticationChallengeFailed = -2,
  kVXTHTTPFetcherErrorBackgroundExpiration = -6,
  kVXTHTTPFetcherStatusNotModified = 304,
  kVXTHTTPFetcherErrorFileWriteFailed = -4,
};

// One HTTP or HTTPS fetch of one request, with the result handed to a completion handler or a
// delegate: HTTPS only unless allowed, signing by an authorizer, cookies from a jar,
// ETag-conditional requests through a fetch history, downloads into a file, redirects that
// never downgrade HTTPS, retry with back-off and scheduling by a fetcher service.
//
// Callbacks run on the delegate queue when one is set, else on the run loop of the thread that
// began the fetch (a fetch begun off the main thread is given the main queue). A running fetch
// keeps itself alive until its callbacks have been delivered and released.
//
// Thread safety: any thread may use a fetcher. One lock guards all of its state; it is not
// recursive, and it is never held while the fetcher calls out to its delegate, its blocks, its
// service or notification observers, which may therefore call the fetcher back. Both halves of
// the rule are asserted.
class VXTHTTPFetcher : public platform::UrlConnectionDelegate,
                       public std::enable_shared_from_this<VXTHTTPFetcher> {
 public:
  using Data = std::vector<uint8_t>;
  using CompletionHandler = std::function<void(const std::optional<Data>& data,
                                               const std::optional<platform::Error>& error)>;
  using SentDataBlock = std::function<void(int64_t bytesWritten, int64_t totalBytesWritten,
                                           int64_t totalBytesExpectedToWrite)>;
  using ReceivedDataBlock = std::function<void(const Data* dataSoFar)>;
  using RetryBlock = std::function<bool(bool suggestedWillRetry, const platform::Error& error)>;

  // A fetcher for the request; without one the fetch fails to begin.
  static std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(
      std::optional<platform::UrlRequest> request);
  static std::shared_ptr<VXTHTTPFetcher> fetcherWithURL(const platform::Url& url);
  static std::shared_ptr<VXTHTTPFetcher> fetcherWithURLString(const std::string& text);
  VXTHTTPFetcher(platform::PassKey<VXTHTTPFetcher>, std::optional<platform::UrlRequest> request);
  ~VXTHTTPFetcher() override;
  VXTHTTPFetcher(const VXTHTTPFetcher&) = delete;
  VXTHTTPFetcher& operator=(const VXTHTTPFetcher&) = delete;

  // Starting and stopping. Both begin calls answer whether the fetch began (a fetch that the
  // service delays counts as begun).
  bool beginFetchWithDelegate(std::shared_ptr<VXTHTTPFetcherDelegate> delegate);
  bool beginFetchWithCompletionHandler(CompletionHandler handler);
  bool beginFetchMayDelay(bool mayDelay, bool mayAuthorize);
  void stopFetching();
  void stopFetchReleasingCallbacks(bool shouldReleaseCallbacks);
  bool isFetching() const;
  // Runs the current run loop until the fetch has ended and released its callbacks; false when
  // the time-out passed first.
  bool waitForCompletionWithTimeout(double seconds);
  // Runs the current run loop until done answers true, looking again at least every 1 ms (the
  // fetch may end on another thread), or until the time-out passes as RunLoop::runUntil
  // measures it. Off the main thread, with callbacks on a delegate queue, the loop has nothing
  // of the fetch to run and this amounts to waiting.
  static bool waitInSlices(double seconds, const std::function<bool()>& done);

  // The request and its body.
  std::shared_ptr<platform::UrlRequest> mutableRequest() const;
  void setMutableRequest(std::optional<platform::UrlRequest> request);
  std::optional<Data> postData() const;
  void setPostData(std::optional<Data> data);
  std::shared_ptr<platform::InputStream> postStream() const { return postStream_; }
  void setPostStream(std::shared_ptr<platform::InputStream> stream);

  // Results.
  int statusCode() const;
  std::optional<platform::HttpHeaders> responseHeaders() const;
  std::optional<platform::UrlResponse> response() const;
  std::optional<Data> downloadedData() const;
  uint64_t downloadedLength() const;

  // Download into a file: the body goes to a private temporary file that is moved to the
  // path when the fetch succeeds.
  std::optional<std::string> downloadPath() const;
  void setDownloadPath(std::optional<std::string> path);
  std::optional<std::string> temporaryDownloadPath() const;

  // Callbacks.
  std::shared_ptr<VXTHTTPFetcherDelegate> delegate() const;
  void setSentDataBlock(SentDataBlock block);
  void setReceivedDataBlock(ReceivedDataBlock block);
  void setRetryBlock(RetryBlock block);
  std::shared_ptr<platform::DispatchQueue> delegateQueue() const;
  void setDelegateQueue(std::shared_ptr<platform::DispatchQueue> queue);

  // Signing, scheduling and policies.
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer() const;
  void setAuthorizer(std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer);
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> service() const;
  void setService(std::shared_ptr<VXTHTTPFetcherServiceProtocol> service);
  std::optional<std::string> serviceHost() const;
  void setServiceHost(std::optional<std::string> host);
  long servicePriority() const;
  void setServicePriority(long priority);
  // The run loop of the thread on which the service began the fetcher.
  platform::RunLoop* thread() const;
  void setThread(platform::RunLoop* loop);
  std::optional<platform::UrlCredential> credential() const;
  void setCredential(std::optional<platform::UrlCredential> credential);
  std::optional<platform::UrlCredential> proxyCredential() const;
  void setProxyCredential(std::optional<platform::UrlCredential> credential);
  std::vector<std::string> allowedInsecureSchemes() const;
  void setAllowedInsecureSchemes(std::vector<std::string> schemes);
  bool allowLocalhostRequest() const;
  void setAllowLocalhostRequest(bool allow);
  bool shouldFetchInBackground() const;
  void setShouldFetchInBackground(bool value);

  // Cookies and the fetch history.
  int cookieStorageMethod() const;
  void setCookieStorageMethod(int method);
  std::shared_ptr<VXTCookieStorageProtocol> cookieStorage() const;
  std::shared_ptr<VXTHTTPFetchHistoryProtocol> fetchHistory() const;
  void setFetchHistory(std::shared_ptr<VXTHTTPFetchHistoryProtocol> history);
  static std::shared_ptr<VXTCookieStorage> staticCookieStorage();

  // Caller values.
  std::any userData() const;
  void setUserData(std::any value);
  std::map<std::string, std::any> properties() const;
  void setProperties(std::map<std::string, std::any> properties);
  // An empty value removes the key.
  void setProperty(const std::string& key, std::any value);
  std::any propertyForKey(const std::string& key) const;
  void addPropertiesFromDictionary(const std::map<std::string, std::any>& properties);
  std::optional<std::string> comment() const;
  void setComment(std::optional<std::string> comment);
  std::optional<std::string> log() const;
  void setLog(std::optional<std::string> log);

  // Fetch log texts shown in place of the bodies, used once.
  std::optional<std::string> logRequestBody() const;
  void setLogRequestBody(std::optional<std::string> text);
  std::optional<std::string> logResponseBody() const;
  void setLogResponseBody(std::optional<std::string> text);
  bool shouldDeferResponseBodyLogging() const;
  // Switching deferral off writes the entry that was held back.
  void setShouldDeferResponseBodyLogging(bool defer);

  // Retry and back-off.
  bool isRetryEnabled() const;
  void setRetryEnabled(bool enabled);
  double minRetryInterval() const;
  // 0 or less draws a value from 1.0 to 2.0.
  void setMinRetryInterval(double seconds);
  double maxRetryInterval() const;
  // 0 or less means unset (-1).
  void setMaxRetryInterval(double seconds);
  double retryFactor() const;
  void setRetryFactor(double factor);
  unsigned retryCount() const;
  double nextRetryInterval() const;
  bool shouldRetryNowForStatus(int status, std::optional<platform::Error> error);
  static bool isRetryError(const platform::Error& error);
  bool isRetryTimerArmed() const;
  void beginRetryTimer();
  void primeRetryTimerWithNewTimeInterval(double seconds);
  void destroyRetryTimer();
  void retryFetch();

  // The background task: ends the fetch with error -6 as if the platform had expired it.
  void backgroundFetchExpired();
  unsigned long backgroundTaskIdentifier() const;

  std::string description() const;

  // Connection events.
  std::optional<platform::UrlRequest> willSendRequest(
      platform::UrlConnection& connection, platform::UrlRequest request,
      const platform::UrlResponse& redirectResponse) override;
  platform::UrlChallengeAnswer didReceiveAuthenticationChallenge(
      platform::UrlConnection& connection,
      const platform::UrlAuthenticationChallenge& challenge) override;
  void didReceiveResponse(platform::UrlConnection& connection,
                          const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection& connection, std::span<const uint8_t> data) override;
  void didSendBodyData(platform::UrlConnection& connection, int64_t bytesWritten,
                       int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) override;
  void didFinishLoading(platform::UrlConnection& connection) override;
  void didFailWithError(platform::UrlConnection& connection, const platform::Error& error) override;

 private:
  // The ...Locked helpers expect the lock held.
  bool isBusy() const;
  void refuseBegin(std::function<void()> tellCaller);
  void startedFromCallerLocked();
  bool mayAnswerChallengeLocked(const platform::UrlAuthenticationChallenge& challenge) const;
  bool isLocalConnectionEvent(const platform::UrlConnection& connection) const;
  bool passesSchemePolicyLocked(const platform::Url& url) const;
  void updateConditionalRequestLocked(bool isGet);
  bool authorizeRequest();
  void authorizerFinished(const std::optional<platform::Error>& error);
  void failToBegin(std::optional<platform::Error> error);
  void finishFailedBegin(const platform::Error& error);
  void addCookiesToRequestLocked(platform::UrlRequest& request) const;
  void handleCookiesForResponseLocked(const platform::UrlResponse& response) const;
  void applyCookieStorageMethodLocked(int method);
  void deliverCallbacks(const std::optional<Data>& data,
                        const std::optional<platform::Error>& error);
  void deliverCallbacksOnQueue(const std::optional<Data>& data, const platform::Error& error);
  void releaseCallbacksLocked();
  void sendStopNotificationIfNeeded();
  bool openDownloadFileLocked(std::optional<platform::Error>* error);
  std::optional<platform::Error> appendReceivedDataLocked(std::span<const uint8_t> data);
  bool storeCachedBodyLocked(const Data& body);
  std::optional<platform::Error> moveDownloadIntoPlaceLocked();
  void deleteTemporaryDownloadFileLocked();
  void beginBackgroundTaskLocked();
  void endBackgroundTask();
  void handleFailure(const platform::Error& error);
  void stopAndDeliver(const std::optional<Data>& data, const std::optional<platform::Error>& error);
  platform::Error statusErrorLocked(int status) const;
  double nextRetryIntervalLocked() const;
  bool isRequestGet(const platform::UrlRequest& request) const;

  mutable platform::CheckedMutex mutex_;
  std::shared_ptr<platform::UrlRequest> request_;
  std::optional<Data> postData_;
  std::shared_ptr<platform::InputStream> postStream_;
  std::shared_ptr<platform::UrlConnection> connection_;
  std::optional<platform::UrlResponse> response_;
  std::optional<Data> downloadedData_;
  uint64_t downloadedLength_ = 0;
  std::optional<std::string> downloadPath_;
  std::shared_ptr<platform::TemporaryFile> downloadFile_;

  std::shared_ptr<VXTHTTPFetcherDelegate> delegate_;
  bool hasFinishedCall_ = false;
  CompletionHandler completionBlock_;
  SentDataBlock sentDataBlock_;
  ReceivedDataBlock receivedDataBlock_;
  RetryBlock retryBlock_;
  std::shared_ptr<platform::DispatchQueue> delegateQueue_;

  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer_;
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> service_;
  std::optional<std::string> serviceHost_;
  long servicePriority_ = 0;
  platform::RunLoop* thread_ = nullptr;
  std::optional<platform::UrlCredential> credential_;
  std::optional<platform::UrlCredential> proxyCredential_;
  std::vector<std::string> allowedInsecureSchemes_;
  bool allowLocalhostRequest_ = false;
  bool shouldFetchInBackground_ = false;
  unsigned long backgroundTaskIdentifier_ = 0;

  int cookieStorageMethod_ = -1;
  std::shared_ptr<VXTCookieStorageProtocol> cookieStorage_;
  std::shared_ptr<VXTHTTPFetchHistoryProtocol> fetchHistory_;

  std::any userData_;
  std::optional<std::map<std::string, std::any>> properties_;
  std::optional<std::string> comment_ = "(No fetcher comment set)";
  std::optional<std::string> log_;

  bool connectionEnded_ = false;
  bool cancellingChallenge_ = false;
  bool stopNotificationNeeded_ = false;
  std::optional<double> initialRequestDate_;
  // The URL the caller asked for, before any redirect: challenges are answered only for it.
  std::optional<platform::Url> origin_;
  // Whether "If-None-Match" came from the fetch history, and whether a 304 that found no body
  // for it was already fetched again without it (once per begin).
  bool historyAddedTag_ = false;
  bool refetchedUnconditionally_ = false;
  std::shared_ptr<VXTHTTPFetcher> keepAlive_;  // while callbacks are pending

  bool retryEnabled_ = false;
  double minRetryInterval_ = 0;
  double maxRetryInterval_ = 0;
  double retryFactor_ = 0;
  double lastRetryInterval_ = 0;
  unsigned retryCount_ = 0;
  std::shared_ptr<platform::Timer> retryTimer_;
  bool hasAttemptedAuthRefresh_ = false;

  friend class VXTHTTPFetcherLogging;
  bool hasLoggedError_ = false;
  std::optional<std::string> logRequestBody_;
  std::optional<std::string> logResponseBody_;
  bool deferResponseBodyLogging_ = false;
  std::optional<std::string> loggedStreamData_;
};
