/*
 * Lets a fetcher use a history without knowing its class: updateRequest may change the request
 * before the connection starts, and the finished load is then reported or its entry removed.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

class VXTCookieStorage;

// What a fetcher consults before and after each fetch: ETags, cached bodies and cookies.
class VXTHTTPFetchHistoryProtocol {
 public:
  virtual ~VXTHTTPFetchHistoryProtocol() = default;
  virtual void updateRequest(platform::UrlRequest& request, bool isHTTPGet) = 0;
  virtual bool shouldCacheETaggedData() const = 0;
  // Empty when no body is remembered; the fetcher then can't answer a 304 from memory and may have
  // to ask again without the tag.
  virtual std::optional<std::vector<uint8_t>> cachedDataForRequest(
      const platform::UrlRequest& request) = 0;
  virtual std::shared_ptr<VXTCookieStorage> cookieStorage() const = 0;
  virtual void updateFetchHistoryWithRequest(const platform::UrlRequest& request,
                                             const std::optional<platform::UrlResponse>& response,
                                             const std::vector<uint8_t>& downloadedData) = 0;
  virtual void removeCachedDataForRequest(const platform::UrlRequest& request) = 0;
};
