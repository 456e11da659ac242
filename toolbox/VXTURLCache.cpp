/*
 * Keeps responses in a map by URL text, with a running byte total that must match the bodies held.
 * Storing adds to the total and then prunes; a lookup refreshes the entry's use date and order,
 * which decide who is evicted next. Public operations take the mutex, while removeEntry and
 * pruneCacheResponses rely on their caller holding it.
 */
#include "toolbox/VXTURLCache.h"

#include <algorithm>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Format.h"

namespace {

// The URL alone is the key, so requests that differ only in method or headers share one entry.
std::string keyFor(const platform::UrlRequest& request) {
  return request.url().absoluteString();
}

}  // namespace

VXTURLCache::VXTURLCache(uint32_t memoryCapacity) : memoryCapacity_(memoryCapacity) {}

void VXTURLCache::storeCachedResponse(std::shared_ptr<VXTCachedURLResponse> response,
                                      const platform::UrlRequest& request) {
  std::lock_guard lock(mutex_);
  const auto key = keyFor(request);
  // Removed before the size check: an oversized replacement still drops the old entry, and the old
  // size is never counted twice.
  removeEntry(key);
  if (response->dataLength() >= memoryCapacity_) return;
  // Must come before the next line, which moves the response away.
  totalDataSize_ += static_cast<uint32_t>(response->dataLength());
  responses_[key] = Entry{std::move(response), nextOrder_++};
  pruneCacheResponses();
}

std::shared_ptr<VXTCachedURLResponse> VXTURLCache::cachedResponseForRequest(
    const platform::UrlRequest& request) {
  std::lock_guard lock(mutex_);
  const auto found = responses_.find(keyFor(request));
  if (found == responses_.end()) return nullptr;
  found->second.response->setUseDate(platform::Clock::shared()->now());
  // A hit also takes a new order number, so among equal use dates the entry just read is evicted
  // last.
  found->second.order = nextOrder_++;
  // The caller shares the cached object, so a reservation date set on it affects later pruning.
  return found->second.response;
}

void VXTURLCache::removeCachedResponseForRequest(const platform::UrlRequest& request) {
  std::lock_guard lock(mutex_);
  removeEntry(keyFor(request));
}

void VXTURLCache::removeAllCachedResponses() {
  std::lock_guard lock(mutex_);
  responses_.clear();
  totalDataSize_ = 0;
}

uint32_t VXTURLCache::memoryCapacity() const {
  std::lock_guard lock(mutex_);
  return memoryCapacity_;
}

void VXTURLCache::setMemoryCapacity(uint32_t capacity) {
  std::lock_guard lock(mutex_);
  const bool shrinks = capacity < memoryCapacity_;
  memoryCapacity_ = capacity;
  // Pruning stops at a total equal to the capacity, so a 60-byte entry survives a cut to 60
  // although a new store of that size would be refused.
  if (shrinks) pruneCacheResponses();
}

void VXTURLCache::setReservationInterval(double seconds) {
  std::lock_guard lock(mutex_);
  reservationInterval_ = seconds;
}

std::map<std::string, std::shared_ptr<VXTCachedURLResponse>> VXTURLCache::responses() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::shared_ptr<VXTCachedURLResponse>> copy;
  for (const auto& [key, entry] : responses_) copy.emplace(key, entry.response);
  return copy;
}

uint32_t VXTURLCache::totalDataSize() const {
  std::lock_guard lock(mutex_);
  return totalDataSize_;
}

std::string VXTURLCache::description() const {
  std::lock_guard lock(mutex_);
  std::string entries = "{";
  // The text starts as "{", so a size above 1 means an entry was already written and needs a
  // separator.
  for (const auto& [key, entry] : responses_)
    entries += (entries.size() > 1 ? ", " : "") + key + " = " + entry.response->description();
  entries += "}";
  return platform::format("%@ %p: {responses:%@}", "VXTURLCache", static_cast<const void*>(this),
                          entries);
}

void VXTURLCache::pruneCacheResponses() {
  if (totalDataSize_ <= memoryCapacity_) return;
  std::vector<std::pair<std::string, const Entry*>> byUse;
  for (const auto& [key, entry] : responses_) byUse.emplace_back(key, &entry);
  std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
    const double dateA = a.second->response->useDate(), dateB = b.second->response->useDate();
    return dateA != dateB ? dateA < dateB : a.second->order < b.second->order;
  });
  const double now = platform::Clock::shared()->now();
  std::vector<std::string> doomed;
  for (const auto& [key, entry] : byUse) {
    const auto& reserved = entry->response->reservationDate();
    // A reservation exactly as old as the interval has already run out. Reserved entries are
    // passed over, so the total can stay above the capacity when too few others remain.
    if (!reserved || now - *reserved >= reservationInterval_) {
      totalDataSize_ -= static_cast<uint32_t>(entry->response->dataLength());
      doomed.push_back(key);
    }
    if (totalDataSize_ <= memoryCapacity_) break;
  }
  // Erasing waits until here because the sorted list points into the map's entries.
  for (const auto& key : doomed) responses_.erase(key);
}

void VXTURLCache::removeEntry(const std::string& key) {
  const auto found = responses_.find(key);
  if (found == responses_.end()) return;
  totalDataSize_ -= static_cast<uint32_t>(found->second.response->dataLength());
  responses_.erase(found);
}
