/*
 * Makes repeated GETs conditional by keeping responses that carry an ETag in a cache.
 * updateRequest adds the stored tag before a fetch, and updateFetchHistoryWithRequest stores or
 * drops the entry afterwards. When the answer is a 304, cachedDataForRequest supplies the
 * remembered body. The methods that touch the cache or the jar take a recursive mutex, because
 * several of them call one another while holding it.
 */
#include "toolbox/VXTHTTPFetchHistory.h"

#include "platform/core/Clock.h"

VXTHTTPFetchHistory::VXTHTTPFetchHistory()
    : VXTHTTPFetchHistory(VXTURLCache::kDefaultMemoryCapacity, false) {}

VXTHTTPFetchHistory::VXTHTTPFetchHistory(uint32_t memoryCapacity, bool shouldCacheETaggedData)
    : cache_(memoryCapacity),
      shouldRememberETags_(shouldCacheETaggedData),
      shouldCacheETaggedData_(shouldCacheETaggedData),
      cookieStorage_(std::make_shared<VXTCookieStorage>()) {}

void VXTHTTPFetchHistory::updateRequest(platform::UrlRequest& request, bool isHTTPGet) {
  std::lock_guard lock(mutex_);
  // The connection caches nothing of its own, so there is no local cache to bypass.
  if (!shouldRememberETags_ || !isHTTPGet) return;
  // A tag set by the caller takes precedence. The stored entry is dropped, so a 304 to that tag
  // can't be answered with a body kept for another one.
  if (request.valueForHeader("If-None-Match")) {
    cache_.removeCachedResponseForRequest(request);
    return;
  }
  // While bodies are kept, a 304 is of use only with the body to answer it.
  if (shouldCacheETaggedData_) {
    const auto cached = cache_.cachedResponseForRequest(request);
    if (!cached || !cached->data()) return;
  }
  // Taking the tag also reserves the entry, which marks it as needed until the answer arrives.
  if (const auto tag = cachedETagForRequest(request))
    request.setValueForHeader("If-None-Match", *tag);
}

std::optional<std::vector<uint8_t>> VXTHTTPFetchHistory::cachedDataForRequest(
    const platform::UrlRequest& request) {
  std::lock_guard lock(mutex_);
  const auto cached = cache_.cachedResponseForRequest(request);
  if (!cached) return std::nullopt;
  // The conditional request has been answered, so the reservation made by cachedETagForRequest
  // ends here.
  cached->setReservationDate(std::nullopt);
  return cached->data();
}

std::shared_ptr<VXTCookieStorage> VXTHTTPFetchHistory::cookieStorage() const {
  std::lock_guard lock(mutex_);
  return cookieStorage_;
}

void VXTHTTPFetchHistory::updateFetchHistoryWithRequest(
    const platform::UrlRequest& request, const std::optional<platform::UrlResponse>& response,
    const std::vector<uint8_t>& downloadedData) {
  std::lock_guard lock(mutex_);
  if (!shouldRememberETags_ || !response || response->statusCode() == 0) return;
  const int status = response->statusCode();
  // A 304 confirms the stored entry, which has to stay for the cachedDataForRequest call that
  // follows.
  if (status == 304) return;
  // Only a status below 300 with an "Etag" is stored. A 200 without one, or a 404, removes the old
  // entry, whose tag no longer describes the resource.
  if (response->headers().contains("Etag") && status < 300) {
    std::optional<std::vector<uint8_t>> body;
    if (shouldCacheETaggedData_) body = downloadedData;
    cache_.storeCachedResponse(std::make_shared<VXTCachedURLResponse>(*response, std::move(body)),
                               request);
  } else {
    cache_.removeCachedResponseForRequest(request);
  }
}

void VXTHTTPFetchHistory::removeCachedDataForRequest(const platform::UrlRequest& request) {
  std::lock_guard lock(mutex_);
  cache_.removeCachedResponseForRequest(request);
}

std::optional<std::string> VXTHTTPFetchHistory::cachedETagForRequest(
    const platform::UrlRequest& request) {
  std::lock_guard lock(mutex_);
  const auto cached = cache_.cachedResponseForRequest(request);
  if (!cached) return std::nullopt;
  auto tag = cached->response().headers().value("Etag");
  if (tag) cached->setReservationDate(platform::Clock::shared()->now());
  return tag;
}

void VXTHTTPFetchHistory::clearETaggedDataCache() {
  std::lock_guard lock(mutex_);
  cache_.removeAllCachedResponses();
}

void VXTHTTPFetchHistory::clearHistory() {
  std::lock_guard lock(mutex_);
  clearETaggedDataCache();
  removeAllCookies();
}

void VXTHTTPFetchHistory::removeAllCookies() {
  std::lock_guard lock(mutex_);
  if (cookieStorage_) cookieStorage_->removeAllCookies();
}

void VXTHTTPFetchHistory::setShouldRememberETags(bool value) {
  // The exchange yields the previous value, so the cache is emptied only on a change from on to
  // off, not when an off switch is set to off again.
  const bool was = shouldRememberETags_.exchange(value);
  if (was && !value) clearETaggedDataCache();
}

void VXTHTTPFetchHistory::setShouldCacheETaggedData(bool value) {
  const bool was = shouldCacheETaggedData_.exchange(value);
  // Bodies are stored only along with their tags, so this switch can't work while the other is
  // off.
  if (value) shouldRememberETags_ = true;
  if (was && !value) clearETaggedDataCache();
}

void VXTHTTPFetchHistory::setCookieStorage(std::shared_ptr<VXTCookieStorage> storage) {
  std::lock_guard lock(mutex_);
  cookieStorage_ = std::move(storage);
}
