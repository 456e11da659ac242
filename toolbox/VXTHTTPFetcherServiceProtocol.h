#pragma once

#include <memory>

#include "platform/core/DispatchQueue.h"
#include "platform/net/UrlRequest.h"

class VXTHTTPFetcher;

// What a fetcher needs of the service that schedules it.
class VXTHTTPFetcherServiceProtocol {
 public:
  virtual ~VXTHTTPFetcherServiceProtocol() = default;
  // False when the fetcher must wait; the service then begins it later.
  virtual bool fetcherShouldBeginFetching(const std::shared_ptr<VXTHTTPFetcher>& fetcher) = 0;
  virtual void fetcherDidStop(const std::shared_ptr<VXTHTTPFetcher>& fetcher) = 0;
  virtual std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(
      const platform::UrlRequest& request) = 0;
  virtual bool isDelayingFetcher(const std::shared_ptr<VXTHTTPFetcher>& fetcher) const = 0;
  virtual std::shared_ptr<platform::DispatchQueue> delegateQueue() const = 0;
  virtual void setDelegateQueue(std::shared_ptr<platform::DispatchQueue> queue) = 0;
};
