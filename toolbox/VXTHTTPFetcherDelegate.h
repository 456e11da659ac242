#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Error.h"

class VXTHTTPFetcher;

// The calls a fetcher makes on its delegate. A delegate overrides those it wants; the bodies
// here do what a delegate without the call gets.
class VXTHTTPFetcherDelegate {
 public:
  virtual ~VXTHTTPFetcherDelegate() = default;

  // The end of a fetch begun with beginFetchWithDelegate: the body (none with a download file
  // or on failure) or the error.
  virtual void fetcherFinished(VXTHTTPFetcher& /*fetcher*/,
                               const std::optional<std::vector<uint8_t>>& /*data*/,
                               const std::optional<platform::Error>& /*error*/) {}
  virtual void fetcherDidSendBodyData(VXTHTTPFetcher& /*fetcher*/, int64_t /*bytesWritten*/,
                                      int64_t /*totalBytesWritten*/,
                                      int64_t /*totalBytesExpectedToWrite*/) {}
  // The body so far; null when the body goes to a download file.
  virtual void fetcherDidReceiveData(VXTHTTPFetcher& /*fetcher*/,
                                     const std::vector<uint8_t>* /*dataSoFar*/) {}
  // The final say on a retry; empty leaves the suggestion.
  virtual std::optional<bool> fetcherWillRetry(VXTHTTPFetcher& /*fetcher*/, bool /*suggestion*/,
                                               const platform::Error& /*error*/) {
    return std::nullopt;
  }
};
