/*
 * Builds fetchers from one set of shared settings and keeps two lists per host, running and
 * delayed, to limit how many run at once. A fetcher that asks fetcherShouldBeginFetching is either
 * put in the running list or made to wait. When fetcherDidStop is told of its end, the slot is
 * freed, and waiting fetchers of that host move up and are begun by startFetcher. The host noted
 * on the fetcher ties the two calls together; a fetcher without a host is neither limited nor
 * counted. One recursive mutex guards the lists and settings.
 */
#include "toolbox/VXTHTTPFetcherService.h"

#include <algorithm>

// Shared ownership is required: fetcherWithRequest calls shared_from_this, which throws
// bad_weak_ptr on an object that no shared_ptr owns.
std::shared_ptr<VXTHTTPFetcherService> VXTHTTPFetcherService::create() {
  return std::make_shared<VXTHTTPFetcherService>(platform::PassKey<VXTHTTPFetcherService>());
}

VXTHTTPFetcherService::VXTHTTPFetcherService(platform::PassKey<VXTHTTPFetcherService>)
    : fetchHistory_(std::make_shared<VXTHTTPFetchHistory>()) {}

VXTHTTPFetcherService::~VXTHTTPFetcherService() {
  if (authorizer_ && authorizer_->fetcherService().get() == this)
    authorizer_->setFetcherService({});
}

// Settings are handed over once, here; the service's setters do not go back to fetchers already
// made.
std::shared_ptr<VXTHTTPFetcher> VXTHTTPFetcherService::fetcherWithRequest(
    const platform::UrlRequest& request) {
  std::lock_guard lock(mutex_);
  auto fetcher = VXTHTTPFetcher::fetcherWithRequest(request);
  fetcher->setFetchHistory(fetchHistory_);
  fetcher->setDelegateQueue(delegateQueue_);
  fetcher->setCookieStorageMethod(cookieStorageMethod_);
  fetcher->setCredential(credential_);
  fetcher->setProxyCredential(proxyCredential_);
  fetcher->setShouldFetchInBackground(shouldFetchInBackground_);
  fetcher->setAllowedInsecureSchemes(allowedInsecureSchemes_);
  fetcher->setAllowLocalhostRequest(allowLocalhostRequest_);
  fetcher->setAuthorizer(authorizer_);
  fetcher->setService(shared_from_this());
  const auto fetcherRequest = fetcher->mutableRequest();
  // A User-Agent already on the request wins over the service's, while a positive service timeout
  // replaces the request's own.
  if (userAgent_ && !userAgent_->empty() && !fetcherRequest->valueForHeader("User-Agent"))
    fetcherRequest->setValueForHeader("User-Agent", *userAgent_);
  if (timeout_ > 0) fetcherRequest->setTimeout(timeout_);
  return fetcher;
}

std::shared_ptr<VXTHTTPFetcher> VXTHTTPFetcherService::fetcherWithURL(const platform::Url& url) {
  return fetcherWithRequest(platform::UrlRequest(url));
}

std::shared_ptr<VXTHTTPFetcher> VXTHTTPFetcherService::fetcherWithURLString(
    const std::string& text) {
  const auto url = platform::Url::parse(text);
  return url ? fetcherWithURL(*url) : nullptr;
}

// A file URL without a host is filed under "localhost" and so shares that host's limit. An empty
// result means there is no host to schedule by.
std::string VXTHTTPFetcherService::hostOf(const VXTHTTPFetcher& fetcher) {
  const auto request = fetcher.mutableRequest();
  if (!request) return {};
  const auto& url = request->url();
  if (url.host().empty() && url.scheme() == "file") return "localhost";
  return url.host();
}

bool VXTHTTPFetcherService::fetcherShouldBeginFetching(
    const std::shared_ptr<VXTHTTPFetcher>& fetcher) {
  std::lock_guard lock(mutex_);
  const auto host = hostOf(*fetcher);
  if (host.empty()) return true;
  auto& running = runningHosts_[host];
  // fetcherDidStop moves a waiting fetcher to the running list before it begins, so asking again
  // here neither takes a second slot nor delays it.
  if (std::find(running.begin(), running.end(), fetcher) != running.end()) return true;
  // fetcherDidStop reads this note instead of the request, so it finds the right lists even if the
  // request's URL has changed since.
  fetcher->setServiceHost(host);
  // A fetch begun off the main thread reports to the main queue, so a delayed one starts
  // there (a queue's thread has no run loop to start it on).
  fetcher->setThread(&platform::RunLoop::main());
  // A limit of 0 means none. With 10, the tenth fetcher sees 9 running and starts; the eleventh
  // sees 10 and waits.
  if (maxRunningFetchersPerHost_ != 0 && running.size() >= maxRunningFetchersPerHost_) {
    if (running.empty()) runningHosts_.erase(host);
    delayedHosts_[host].push_back(fetcher);
    return false;
  }
  running.push_back(fetcher);
  return true;
}

// Fills as many slots as the limit now allows, not just the one freed: with 2 running, 3 waiting
// and a limit since raised from 2 to 4, one stop leaves 1 running and moves all 3 up. A fetcher
// that was still waiting is taken off its list in the same way.
void VXTHTTPFetcherService::fetcherDidStop(const std::shared_ptr<VXTHTTPFetcher>& fetcher) {
  FetcherList toStart;
  {
    std::lock_guard lock(mutex_);
    const auto host = fetcher->serviceHost();
    // No host means the fetcher was not scheduled or its stop was already handled, so a second
    // call does nothing.
    if (!host) return;
    auto& running = runningHosts_[*host];
    auto& delayed = delayedHosts_[*host];
    std::erase(running, fetcher);
    std::erase(delayed, fetcher);
    while (!delayed.empty() &&
           (maxRunningFetchersPerHost_ == 0 || running.size() < maxRunningFetchersPerHost_)) {
      // min_element keeps the first of equal priorities: the one queued first.
      const auto next = std::min_element(
          delayed.begin(), delayed.end(),
          [](const auto& a, const auto& b) { return a->servicePriority() < b->servicePriority(); });
      // The slot is taken before the fetcher begins, so others that ask meanwhile count it. The
      // erase comes last because it invalidates the iterator.
      running.push_back(*next);
      toStart.push_back(*next);
      delayed.erase(next);
    }
    // The subscripts above may have created empty lists; dropping them keeps the maps to hosts
    // that have fetchers.
    if (running.empty()) runningHosts_.erase(*host);
    if (delayed.empty()) delayedHosts_.erase(*host);
    fetcher->setServiceHost(std::nullopt);
    fetcher->setThread(nullptr);
  }
  // Done outside the locked scope, so this method does not hold the service's lock while a fetcher
  // begins.
  for (const auto& next : toStart) startFetcher(next);
}

// Without a delegate queue the fetcher begins on the run loop noted by fetcherShouldBeginFetching,
// so the call is posted there when that loop is not the current one; the capture keeps the fetcher
// alive. With a queue, or with no loop noted, it begins right here.
void VXTHTTPFetcherService::startFetcher(const std::shared_ptr<VXTHTTPFetcher>& fetcher) {
  platform::RunLoop* loop = fetcher->thread();
  if (!fetcher->delegateQueue() && loop && !loop->isCurrent()) {
    loop->post([fetcher] { fetcher->beginFetchMayDelay(false, true); });
    return;
  }
  fetcher->beginFetchMayDelay(false, true);
}

bool VXTHTTPFetcherService::isDelayingFetcher(
    const std::shared_ptr<VXTHTTPFetcher>& fetcher) const {
  std::lock_guard lock(mutex_);
  const auto found = delayedHosts_.find(hostOf(*fetcher));
  if (found == delayedHosts_.end()) return false;
  return std::find(found->second.begin(), found->second.end(), fetcher) != found->second.end();
}

size_t VXTHTTPFetcherService::numberOfRunningFetchers() const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const auto& [host, list] : runningHosts_) count += list.size();
  return count;
}

size_t VXTHTTPFetcherService::numberOfDelayedFetchers() const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const auto& [host, list] : delayedHosts_) count += list.size();
  return count;
}

// Holding the lock across both counts makes the sum one snapshot. Otherwise a fetcher moving from
// delayed to running in between could be missed, and a wait for 0 would end too early.
size_t VXTHTTPFetcherService::numberOfFetchers() const {
  std::lock_guard lock(mutex_);
  return numberOfRunningFetchers() + numberOfDelayedFetchers();
}

// Only the lists of the URL's host are searched, and there the whole URL text must be equal.
VXTHTTPFetcherService::FetcherList VXTHTTPFetcherService::issuedFetchersWithRequestURL(
    const platform::Url& url) const {
  std::lock_guard lock(mutex_);
  FetcherList matching;
  if (url.host().empty()) return matching;
  const auto target = url.absoluteString();
  for (const auto* hosts : {&runningHosts_, &delayedHosts_}) {
    const auto found = hosts->find(url.host());
    if (found == hosts->end()) continue;
    for (const auto& fetcher : found->second) {
      const auto request = fetcher->mutableRequest();
      if (request && request->url().absoluteString() == target) matching.push_back(fetcher);
    }
  }
  return matching;
}

// The loops run unlocked on lists of their own, which keep the fetchers alive while they stop. A
// fetcher begun meanwhile lands in the emptied maps and is not stopped.
void VXTHTTPFetcherService::stopAllFetchers() {
  std::map<std::string, FetcherList> delayed, running;
  {
    std::lock_guard lock(mutex_);
    delayed = std::exchange(delayedHosts_, {});
    running = std::exchange(runningHosts_, {});
  }
  // Emptied first, so these stops start no delayed fetcher.
  for (const auto* hosts : {&delayed, &running})
    for (const auto& [host, list] : *hosts)
      for (const auto& fetcher : list) fetcher->stopFetching();
}

// The lock is taken anew for each check, so fetchers can stop in between. Those without a host are
// not counted, hence not waited for.
bool VXTHTTPFetcherService::waitForCompletionOfAllFetchersWithTimeout(double seconds) {
  return VXTHTTPFetcher::waitInSlices(seconds, [this] { return numberOfFetchers() == 0; });
}

std::map<std::string, VXTHTTPFetcherService::FetcherList> VXTHTTPFetcherService::runningHosts()
    const {
  std::lock_guard lock(mutex_);
  return runningHosts_;
}

std::map<std::string, VXTHTTPFetcherService::FetcherList> VXTHTTPFetcherService::delayedHosts()
    const {
  std::lock_guard lock(mutex_);
  return delayedHosts_;
}

unsigned VXTHTTPFetcherService::maxRunningFetchersPerHost() const {
  std::lock_guard lock(mutex_);
  return maxRunningFetchersPerHost_;
}

// Takes effect at the next begin or stop: raising the limit starts no waiting fetcher by itself,
// and lowering it stops none.
void VXTHTTPFetcherService::setMaxRunningFetchersPerHost(unsigned limit) {
  std::lock_guard lock(mutex_);
  maxRunningFetchersPerHost_ = limit;
}

std::shared_ptr<VXTHTTPFetchHistory> VXTHTTPFetcherService::fetchHistory() const {
  std::lock_guard lock(mutex_);
  return fetchHistory_;
}

void VXTHTTPFetcherService::setFetchHistory(std::shared_ptr<VXTHTTPFetchHistory> history) {
  std::lock_guard lock(mutex_);
  fetchHistory_ = std::move(history);
}

int VXTHTTPFetcherService::cookieStorageMethod() const {
  std::lock_guard lock(mutex_);
  return cookieStorageMethod_;
}

void VXTHTTPFetcherService::setCookieStorageMethod(int method) {
  std::lock_guard lock(mutex_);
  cookieStorageMethod_ = method;
}

std::optional<std::string> VXTHTTPFetcherService::userAgent() const {
  std::lock_guard lock(mutex_);
  return userAgent_;
}

void VXTHTTPFetcherService::setUserAgent(std::optional<std::string> userAgent) {
  std::lock_guard lock(mutex_);
  userAgent_ = std::move(userAgent);
}

double VXTHTTPFetcherService::timeout() const {
  std::lock_guard lock(mutex_);
  return timeout_;
}

void VXTHTTPFetcherService::setTimeout(double seconds) {
  std::lock_guard lock(mutex_);
  timeout_ = seconds;
}

std::shared_ptr<platform::DispatchQueue> VXTHTTPFetcherService::delegateQueue() const {
  std::lock_guard lock(mutex_);
  return delegateQueue_;
}

void VXTHTTPFetcherService::setDelegateQueue(std::shared_ptr<platform::DispatchQueue> queue) {
  std::lock_guard lock(mutex_);
  delegateQueue_ = std::move(queue);
}

std::optional<platform::UrlCredential> VXTHTTPFetcherService::credential() const {
  std::lock_guard lock(mutex_);
  return credential_;
}

void VXTHTTPFetcherService::setCredential(std::optional<platform::UrlCredential> credential) {
  std::lock_guard lock(mutex_);
  credential_ = std::move(credential);
}

std::optional<platform::UrlCredential> VXTHTTPFetcherService::proxyCredential() const {
  std::lock_guard lock(mutex_);
  return proxyCredential_;
}

void VXTHTTPFetcherService::setProxyCredential(std::optional<platform::UrlCredential> credential) {
  std::lock_guard lock(mutex_);
  proxyCredential_ = std::move(credential);
}

bool VXTHTTPFetcherService::shouldFetchInBackground() const {
  std::lock_guard lock(mutex_);
  return shouldFetchInBackground_;
}

void VXTHTTPFetcherService::setShouldFetchInBackground(bool value) {
  std::lock_guard lock(mutex_);
  shouldFetchInBackground_ = value;
}

std::vector<std::string> VXTHTTPFetcherService::allowedInsecureSchemes() const {
  std::lock_guard lock(mutex_);
  return allowedInsecureSchemes_;
}

void VXTHTTPFetcherService::setAllowedInsecureSchemes(std::vector<std::string> schemes) {
  std::lock_guard lock(mutex_);
  allowedInsecureSchemes_ = std::move(schemes);
}

bool VXTHTTPFetcherService::allowLocalhostRequest() const {
  std::lock_guard lock(mutex_);
  return allowLocalhostRequest_;
}

void VXTHTTPFetcherService::setAllowLocalhostRequest(bool allow) {
  std::lock_guard lock(mutex_);
  allowLocalhostRequest_ = allow;
}

std::shared_ptr<VXTFetcherAuthorizationProtocol> VXTHTTPFetcherService::authorizer() const {
  std::lock_guard lock(mutex_);
  return authorizer_;
}

void VXTHTTPFetcherService::setAuthorizer(
    std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer) {
  std::lock_guard lock(mutex_);
  // Must come before the assignment, as detachAuthorizer works on the old authorizer_. Setting the
  // same one again skips this and just renews the link.
  if (authorizer != authorizer_) detachAuthorizer();
  authorizer_ = std::move(authorizer);
  if (authorizer_) authorizer_->setFetcherService(weak_from_this());
}

// Clears the authorizer's link only while it still names this service, so one since attached to
// another service is left alone. authorizer_ itself stays set, and later fetchers still get it.
void VXTHTTPFetcherService::detachAuthorizer() {
  std::lock_guard lock(mutex_);
  if (authorizer_ && authorizer_->fetcherService().get() == this)
    authorizer_->setFetcherService({});
}

// fetchHistory() holds the lock only to copy the pointer; the history is then used unlocked, kept
// alive by the copy. Without a history, the getters from here on give false or 0 and the setters
// do nothing.
bool VXTHTTPFetcherService::shouldCacheETaggedData() const {
  const auto history = fetchHistory();
  return history && history->shouldCacheETaggedData();
}

void VXTHTTPFetcherService::setShouldCacheETaggedData(bool value) {
  if (const auto history = fetchHistory()) history->setShouldCacheETaggedData(value);
}

bool VXTHTTPFetcherService::shouldRememberETags() const {
  const auto history = fetchHistory();
  return history && history->shouldRememberETags();
}

void VXTHTTPFetcherService::setShouldRememberETags(bool value) {
  if (const auto history = fetchHistory()) history->setShouldRememberETags(value);
}

uint32_t VXTHTTPFetcherService::ETaggedDataCacheCapacity() const {
  const auto history = fetchHistory();
  return history ? history->memoryCapacity() : 0;
}

void VXTHTTPFetcherService::setETaggedDataCacheCapacity(uint32_t capacity) {
  if (const auto history = fetchHistory()) history->setMemoryCapacity(capacity);
}

void VXTHTTPFetcherService::clearETaggedDataCache() {
  if (const auto history = fetchHistory()) history->clearETaggedDataCache();
}

void VXTHTTPFetcherService::clearHistory() {
  if (const auto history = fetchHistory()) history->clearHistory();
}
