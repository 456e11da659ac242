#pragma once

#include <any>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "loom/LMMemoryCacheInfo.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/NotificationToken.h"

// Named objects kept in memory with optional expiry dates and a least-recently-used order.
// Expired entries go when they are next touched or on a memory warning, never by a timer.
// Any thread; every operation and every hook runs under the cache's own recursive lock.
class LMMemoryCache : public std::enable_shared_from_this<LMMemoryCache> {
 protected:
  struct PassKey {};

 public:
  // Observes memory warnings on the centre (the default one when null).
  static std::shared_ptr<LMMemoryCache> create(std::size_t capacity = 0,
                                               platform::NotificationCenter* center = nullptr);
  LMMemoryCache(PassKey, std::size_t capacity);
  virtual ~LMMemoryCache() = default;
  LMMemoryCache(const LMMemoryCache&) = delete;
  LMMemoryCache& operator=(const LMMemoryCache&) = delete;

  void storeObject(std::any object, const std::string& name);
  // An expiry date (seconds since 1970) of now or before stores nothing and removes the name.
  void storeObject(std::any object, const std::string& name, std::optional<double> expiresAfter);
  // Marks the entry as used; empty when missing or expired.
  std::any objectWithName(const std::string& name);
  // These two leave the order as it is.
  bool containsObjectWithName(const std::string& name);
  std::optional<double> dateOfLastAccessWithName(const std::string& name);
  // Only the end of the order is looked at: an expired entry there is dropped and gives none.
  std::optional<std::string> nameOfLeastRecentlyUsedObject();
  std::optional<std::string> nameOfMostRecentlyUsedObject();
  void removeObjectWithName(const std::string& name);
  void removeAllObjectsWithPrefix(const std::string& prefix);
  // Empties the cache without the removal hook.
  virtual void removeAllObjects();
  // Drops the expired entries; called on every memory warning.
  virtual void reduceMemoryUsage();
  // Expired entries not yet dropped included.
  std::size_t count() const;
  std::string description() const;

 protected:
  // Hooks, called under the lock. Refusing leaves the cache exactly as it was.
  virtual bool shouldSetObject(const std::any& /*object*/, const std::string& /*name*/,
                               const std::any& /*previousObject*/) {
    return true;
  }
  virtual void didSetObject(const std::any& /*object*/, const std::string& /*name*/) {}
  virtual void willRemoveObject(const std::any& /*object*/, const std::string& /*name*/) {}

  std::shared_ptr<LMMemoryCacheInfo> cacheInfoForName(const std::string& name) const;
  void setCacheInfo(const std::shared_ptr<LMMemoryCacheInfo>& info, const std::string& name);
  void removeCacheInfoForName(const std::string& name);
  void updateAccessTimeForInfo(const std::shared_ptr<LMMemoryCacheInfo>& info);
  // The first name of the order, expired or not; none when empty.
  std::optional<std::string> leastRecentlyUsedEntryName() const;
  // Two-step creation for subclasses: observes memory warnings once owned.
  void observeMemoryWarnings(platform::NotificationCenter* center);

  mutable std::recursive_mutex mutex_;

 private:
  using Order = std::list<std::shared_ptr<LMMemoryCacheInfo>>;
  struct Slot {
    std::shared_ptr<LMMemoryCacheInfo> info;
    std::optional<Order::iterator> place;
  };

  // The live entry of the name; an expired one is dropped first.
  std::shared_ptr<LMMemoryCacheInfo> liveInfo(const std::string& name);
  std::optional<std::string> nameAtEnd(bool leastRecent);

  std::unordered_map<std::string, Slot> cacheMap_;
  Order lruCacheObjects_;
  platform::NotificationToken memoryWarningToken_;
};
