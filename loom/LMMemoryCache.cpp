/*
 * Stores named objects in a map and keeps their order of use in a list, least recent at the front.
 * Each map slot holds the entry and its place in the list, so the two must change together.
 * Expired entries are dropped when a lookup meets them or when reduceMemoryUsage runs. Subclasses
 * steer storing and removal through hooks, which run with the lock held; the mutex is recursive
 * because the methods call one another while holding it.
 */
#include "loom/LMMemoryCache.h"

#include <vector>

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"

using namespace platform;

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
}  // namespace

std::shared_ptr<LMMemoryCache> LMMemoryCache::create(std::size_t capacity,
                                                     NotificationCenter* center) {
  auto cache = std::make_shared<LMMemoryCache>(PassKey{}, capacity);
  // Registration needs weak_from_this, which works only once a shared_ptr owns the cache, so it
  // can't happen in the constructor.
  cache->observeMemoryWarnings(center);
  return cache;
}

LMMemoryCache::LMMemoryCache(PassKey, std::size_t capacity) {
  // The capacity only reserves room in the map; it doesn't limit the number of entries.
  cacheMap_.reserve(capacity);
}

void LMMemoryCache::observeMemoryWarnings(NotificationCenter* center) {
  auto& observed = center ? *center : NotificationCenter::defaultCenter();
  memoryWarningToken_ = observed.addObserver(kApplicationDidReceiveMemoryWarningNotification,
                                             [weak = weak_from_this()](const Notification&) {
                                               // The weak reference keeps the registration from
                                               // prolonging the cache's life. The call is virtual,
                                               // so a subclass's own reduction runs.
                                               if (const auto self = weak.lock())
                                                 self->reduceMemoryUsage();
                                             });
}

void LMMemoryCache::storeObject(std::any object, const std::string& name) {
  storeObject(std::move(object), name, std::nullopt);
}

void LMMemoryCache::storeObject(std::any object, const std::string& name,
                                std::optional<double> expiresAfter) {
  Lock lock(mutex_);
  if (!object.has_value()) return;
  // The value is compared with the clock itself, so it is a moment and not a duration: at time
  // 100, a value of 30 has already passed and removes the entry.
  if (expiresAfter && *expiresAfter <= Clock::current().now()) {
    removeObjectWithName(name);
    return;
  }
  // The plain lookup also returns an expired entry, so the hook below learns of the object being
  // replaced.
  auto info = cacheInfoForName(name);
  const std::any previous = info ? info->object : std::any();
  if (!shouldSetObject(object, name, previous)) return;
  if (!info) info = std::make_shared<LMMemoryCacheInfo>(name);
  info->object = object;
  info->expirationDate = expiresAfter;
  setCacheInfo(info, name);
  // This puts the entry at the recent end of the list before didSetObject runs, so a hook that
  // evicts from the other end reaches the new entry last.
  updateAccessTimeForInfo(info);
  didSetObject(object, name);
}

std::shared_ptr<LMMemoryCacheInfo> LMMemoryCache::liveInfo(const std::string& name) {
  auto info = cacheInfoForName(name);
  if (info && info->hasExpired()) {
    removeCacheInfoForName(name);
    return nullptr;
  }
  return info;
}

std::any LMMemoryCache::objectWithName(const std::string& name) {
  Lock lock(mutex_);
  const auto info = liveInfo(name);
  if (!info) return {};
  // Only a fetch counts as use; containsObjectWithName and dateOfLastAccessWithName leave the
  // order alone.
  updateAccessTimeForInfo(info);
  return info->object;
}

bool LMMemoryCache::containsObjectWithName(const std::string& name) {
  Lock lock(mutex_);
  return liveInfo(name) != nullptr;
}

std::optional<double> LMMemoryCache::dateOfLastAccessWithName(const std::string& name) {
  Lock lock(mutex_);
  const auto info = liveInfo(name);
  if (!info) return std::nullopt;
  return info->lastAccessTime;
}

std::optional<std::string> LMMemoryCache::nameAtEnd(bool leastRecent) {
  Lock lock(mutex_);
  if (lruCacheObjects_.empty()) return std::nullopt;
  // Copying the pointer keeps the entry, and the name passed by reference below, alive while it is
  // removed.
  const auto info = leastRecent ? lruCacheObjects_.front() : lruCacheObjects_.back();
  if (info->hasExpired()) {
    removeCacheInfoForName(info->name);
    return std::nullopt;
  }
  return info->name;
}

std::optional<std::string> LMMemoryCache::nameOfLeastRecentlyUsedObject() {
  return nameAtEnd(true);
}

std::optional<std::string> LMMemoryCache::nameOfMostRecentlyUsedObject() {
  return nameAtEnd(false);
}

void LMMemoryCache::removeObjectWithName(const std::string& name) {
  Lock lock(mutex_);
  removeCacheInfoForName(name);
}

void LMMemoryCache::removeAllObjectsWithPrefix(const std::string& prefix) {
  Lock lock(mutex_);
  std::vector<std::string> names;
  // The names are copied first because removal erases from the map, which would invalidate the
  // iteration.
  for (const auto& [name, slot] : cacheMap_) names.push_back(name);
  for (const auto& name : names) {
    if (name.starts_with(prefix)) removeObjectWithName(name);
  }
}

void LMMemoryCache::removeAllObjects() {
  Lock lock(mutex_);
  cacheMap_.clear();
  lruCacheObjects_.clear();
}

void LMMemoryCache::reduceMemoryUsage() {
  Lock lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, slot] : cacheMap_) names.push_back(name);
  for (const auto& name : names) {
    const auto info = cacheInfoForName(name);
    if (info && info->hasExpired()) removeCacheInfoForName(name);
  }
}

std::size_t LMMemoryCache::count() const {
  Lock lock(mutex_);
  return cacheMap_.size();
}

std::string LMMemoryCache::description() const {
  Lock lock(mutex_);
  std::string order;
  for (const auto& info : lruCacheObjects_) {
    order += (order.empty() ? "" : ", ") + info->name;
  }
  std::string map;
  for (const auto& [name, slot] : cacheMap_) {
    map += (map.empty() ? "" : ", ") + name + " = " + slot.info->description();
  }
  return "<LMMemoryCache lruObjects: (" + order + ") cache map: {" + map + "}>";
}

std::shared_ptr<LMMemoryCacheInfo> LMMemoryCache::cacheInfoForName(const std::string& name) const {
  Lock lock(mutex_);
  const auto found = cacheMap_.find(name);
  return found == cacheMap_.end() ? nullptr : found->second.info;
}

void LMMemoryCache::setCacheInfo(const std::shared_ptr<LMMemoryCacheInfo>& info,
                                 const std::string& name) {
  Lock lock(mutex_);
  auto& slot = cacheMap_[name];
  // An entry stored again under its name keeps its slot and place. A different entry takes the old
  // one's list place away and has none until updateAccessTimeForInfo gives it one.
  if (slot.info == info) return;
  if (slot.place) lruCacheObjects_.erase(*slot.place);
  slot = Slot{info, std::nullopt};
}

void LMMemoryCache::removeCacheInfoForName(const std::string& name) {
  Lock lock(mutex_);
  const auto found = cacheMap_.find(name);
  // The hook runs before the erase, and also for an unknown name, when it receives an empty
  // object.
  willRemoveObject(found == cacheMap_.end() ? std::any() : found->second.info->object, name);
  // The hook may have changed the map.
  const auto slot = cacheMap_.find(name);
  if (slot == cacheMap_.end()) return;
  if (slot->second.place) lruCacheObjects_.erase(*slot->second.place);
  cacheMap_.erase(slot);
}

void LMMemoryCache::updateAccessTimeForInfo(const std::shared_ptr<LMMemoryCacheInfo>& info) {
  Lock lock(mutex_);
  if (!info) return;
  info->lastAccessTime = Clock::current().now();
  const auto found = cacheMap_.find(info->name);
  // An entry that is no longer the one in the map must not enter the list, where no slot would
  // track its place.
  if (found == cacheMap_.end() || found->second.info != info) return;
  if (found->second.place) lruCacheObjects_.erase(*found->second.place);
  found->second.place = lruCacheObjects_.insert(lruCacheObjects_.end(), info);
}

std::optional<std::string> LMMemoryCache::leastRecentlyUsedEntryName() const {
  Lock lock(mutex_);
  // Unlike nameAtEnd, this ignores expiry and removes nothing, so an eviction loop also gets the
  // names of expired entries.
  if (lruCacheObjects_.empty()) return std::nullopt;
  return lruCacheObjects_.front()->name;
}
