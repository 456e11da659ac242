#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/UrlRequest.h"
#include "toolbox/VXTCachedURLResponse.h"

// A size-bounded in-memory map from request URL to remembered response. Over capacity it
// evicts the least recently used entries, sparing those reserved less than the reservation
// interval ago. Every operation may be called from any thread.
class VXTURLCache {
 public:
  static constexpr uint32_t kDefaultMemoryCapacity = 1048576;

  explicit VXTURLCache(uint32_t memoryCapacity = kDefaultMemoryCapacity);

  // Replaces the request's entry; a body of the capacity or more is not stored.
  void storeCachedResponse(std::shared_ptr<VXTCachedURLResponse> response,
                           const platform::UrlRequest& request);
  // The entry, its use date made now; null when none.
  std::shared_ptr<VXTCachedURLResponse> cachedResponseForRequest(
      const platform::UrlRequest& request);
  void removeCachedResponseForRequest(const platform::UrlRequest& request);
  void removeAllCachedResponses();

  uint32_t memoryCapacity() const;
  // Prunes when the capacity shrinks.
  void setMemoryCapacity(uint32_t capacity);
  void setReservationInterval(double seconds);
  std::map<std::string, std::shared_ptr<VXTCachedURLResponse>> responses() const;
  uint32_t totalDataSize() const;

  std::string description() const;

 private:
  struct Entry {
    std::shared_ptr<VXTCachedURLResponse> response;
    uint64_t order;  // breaks ties of equal use dates: older stores go first
  };
  void pruneCacheResponses();
  void removeEntry(const std::string& key);

  mutable std::recursive_mutex mutex_;
  std::map<std::string, Entry> responses_;
  uint32_t memoryCapacity_;
  uint32_t totalDataSize_ = 0;
  double reservationInterval_ = 60;
  uint64_t nextOrder_ = 0;
};
