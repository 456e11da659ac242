#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "toolbox/VXTCookieStorage.h"
#include "toolbox/VXTHTTPFetchHistoryProtocol.h"
#include "toolbox/VXTURLCache.h"

// Remembers the ETag (and, when asked, the body) of each successful GET so that the next GET
// of the URL is conditional and a 304 can be answered from memory; owns the cookie jar of the
// fetchers that use it. Both switches start off.
class VXTHTTPFetchHistory : public VXTHTTPFetchHistoryProtocol {
 public:
  VXTHTTPFetchHistory();
  // Both switches take the flag.
  VXTHTTPFetchHistory(uint32_t memoryCapacity, bool shouldCacheETaggedData);

  void updateRequest(platform::UrlRequest& request, bool isHTTPGet) override;
  bool shouldCacheETaggedData() const override { return shouldCacheETaggedData_; }
  std::optional<std::vector<uint8_t>> cachedDataForRequest(
      const platform::UrlRequest& request) override;
  std::shared_ptr<VXTCookieStorage> cookieStorage() const override;
  void updateFetchHistoryWithRequest(const platform::UrlRequest& request,
                                     const std::optional<platform::UrlResponse>& response,
                                     const std::vector<uint8_t>& downloadedData) override;
  void removeCachedDataForRequest(const platform::UrlRequest& request) override;

  // The "Etag" of the request's entry, which is then reserved.
  std::optional<std::string> cachedETagForRequest(const platform::UrlRequest& request);
  void clearETaggedDataCache();
  // Empties the cache and the cookie jar.
  void clearHistory();
  void removeAllCookies();

  bool shouldRememberETags() const { return shouldRememberETags_; }
  // Switching off empties the cache.
  void setShouldRememberETags(bool value);
  // Switching on also remembers ETags; switching off empties the cache.
  void setShouldCacheETaggedData(bool value);
  uint32_t memoryCapacity() const { return cache_.memoryCapacity(); }
  void setMemoryCapacity(uint32_t capacity) { cache_.setMemoryCapacity(capacity); }
  void setCookieStorage(std::shared_ptr<VXTCookieStorage> storage);
  VXTURLCache& cache() { return cache_; }

 private:
  mutable std::recursive_mutex mutex_;
  VXTURLCache cache_;
  std::atomic<bool> shouldRememberETags_ = false;
  std::atomic<bool> shouldCacheETaggedData_ = false;
  std::shared_ptr<VXTCookieStorage> cookieStorage_;
};
