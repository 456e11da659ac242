/*
 * Combines a factory for configured fetchers with the per-host queue that decides when they run.
 * The two halves meet in the fetcher: the factory gives it a link to the service, and its begin
 * and stop come back through the protocol overrides. The fields hold the settings for new fetchers
 * and the two host maps, all guarded by one mutex. Set the options before asking for fetchers, as
 * existing ones are not updated.
 */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/PassKey.h"
#include "toolbox/VXTHTTPFetchHistory.h"
#include "toolbox/VXTHTTPFetcher.h"

// Makes fetchers that share settings and schedules them: at most maxRunningFetchersPerHost
// run at once per host; the rest wait and start, lowest servicePriority first, as running
// ones stop.
class VXTHTTPFetcherService : public VXTHTTPFetcherServiceProtocol,
                              public std::enable_shared_from_this<VXTHTTPFetcherService> {
 public:
  using FetcherList = std::vector<std::shared_ptr<VXTHTTPFetcher>>;

  static std::shared_ptr<VXTHTTPFetcherService> create();
  // Public so that make_shared can reach it; the PassKey argument leaves construction to create.
  explicit VXTHTTPFetcherService(platform::PassKey<VXTHTTPFetcherService>);
  ~VXTHTTPFetcherService() override;
  VXTHTTPFetcherService(const VXTHTTPFetcherService&) = delete;
  VXTHTTPFetcherService& operator=(const VXTHTTPFetcherService&) = delete;

  std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(const platform::UrlRequest& request) override;
  std::shared_ptr<VXTHTTPFetcher> fetcherWithURL(const platform::Url& url);
  // Null when the text does not parse as a URL.
  std::shared_ptr<VXTHTTPFetcher> fetcherWithURLString(const std::string& text);

  // True also for a fetcher that is already running or has no host.
  bool fetcherShouldBeginFetching(const std::shared_ptr<VXTHTTPFetcher>& fetcher) override;
  // Must be called for a fetcher that was let in or queued, or its place in the lists stays taken.
  void fetcherDidStop(const std::shared_ptr<VXTHTTPFetcher>& fetcher) override;
  bool isDelayingFetcher(const std::shared_ptr<VXTHTTPFetcher>& fetcher) const override;

  size_t numberOfRunningFetchers() const;
  size_t numberOfDelayedFetchers() const;
  // Leaves out fetchers without a host.
  size_t numberOfFetchers() const;
  // Running first, then delayed; empty when the URL has no host or none match.
  FetcherList issuedFetchersWithRequestURL(const platform::Url& url) const;
  // Stops every fetcher; delayed ones never began, so their callbacks are not called.
  void stopAllFetchers();
  // Runs the current run loop (or waits) until no fetcher remains; false on time-out.
  bool waitForCompletionOfAllFetchersWithTimeout(double seconds);

  // A copy, which later scheduling does not change but which keeps the listed fetchers alive.
  std::map<std::string, FetcherList> runningHosts() const;
  std::map<std::string, FetcherList> delayedHosts() const;

  unsigned maxRunningFetchersPerHost() const;
  // 0 lifts the limit.
  void setMaxRunningFetchersPerHost(unsigned limit);
  std::shared_ptr<VXTHTTPFetchHistory> fetchHistory() const;
  void setFetchHistory(std::shared_ptr<VXTHTTPFetchHistory> history);
  int cookieStorageMethod() const;
  void setCookieStorageMethod(int method);
  std::optional<std::string> userAgent() const;
  void setUserAgent(std::optional<std::string> userAgent);
  double timeout() const;
  // Zero or less leaves the request's own timeout in place.
  void setTimeout(double seconds);
  std::shared_ptr<platform::DispatchQueue> delegateQueue() const override;
  void setDelegateQueue(std::shared_ptr<platform::DispatchQueue> queue) override;
  std::optional<platform::UrlCredential> credential() const;
  void setCredential(std::optional<platform::UrlCredential> credential);
  std::optional<platform::UrlCredential> proxyCredential() const;
  void setProxyCredential(std::optional<platform::UrlCredential> credential);
  bool shouldFetchInBackground() const;
  void setShouldFetchInBackground(bool value);
  std::vector<std::string> allowedInsecureSchemes() const;
  void setAllowedInsecureSchemes(std::vector<std::string> schemes);
  bool allowLocalhostRequest() const;
  void setAllowLocalhostRequest(bool allow);
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer() const;
  void setAuthorizer(std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer);
  void detachAuthorizer();

  // ETag settings of the fetch history.
  bool shouldCacheETaggedData() const;
  void setShouldCacheETaggedData(bool value);
  bool shouldRememberETags() const;
  void setShouldRememberETags(bool value);
  uint32_t ETaggedDataCacheCapacity() const;
  void setETaggedDataCacheCapacity(uint32_t capacity);
  void clearETaggedDataCache();
  void clearHistory();

 private:
  static std::string hostOf(const VXTHTTPFetcher& fetcher);
  static void startFetcher(const std::shared_ptr<VXTHTTPFetcher>& fetcher);

  // Recursive, since locked methods call others that lock too: numberOfFetchers calls both counts,
  // and setAuthorizer calls detachAuthorizer.
  mutable std::recursive_mutex mutex_;
  // Fetchers that hold a slot, by host; the entry goes when the host's last running fetcher stops.
  std::map<std::string, FetcherList> runningHosts_;
  // Waiting fetchers in order of arrival, which settles equal priorities.
  std::map<std::string, FetcherList> delayedHosts_;
  unsigned maxRunningFetchersPerHost_ = 10;
  // Set by the constructor but replaceable by null, which the ETag methods allow for.
  std::shared_ptr<VXTHTTPFetchHistory> fetchHistory_;
  int cookieStorageMethod_ = kVXTHTTPFetcherCookieStorageMethodFetchHistory;
  std::optional<std::string> userAgent_;
  double timeout_ = 0;
  std::shared_ptr<platform::DispatchQueue> delegateQueue_;
  std::optional<platform::UrlCredential> credential_;
  std::optional<platform::UrlCredential> proxyCredential_;
  bool shouldFetchInBackground_ = false;
  std::vector<std::string> allowedInsecureSchemes_;
  bool allowLocalhostRequest_ = false;
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer_;
};
