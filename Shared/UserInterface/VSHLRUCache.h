#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Shared/UserInterface/VSHCache.h"
#include "platform/core/NotificationToken.h"

// A count-limited cache that evicts the least recently used keys. Safe from any thread. On a
// memory warning it empties itself, or keeps the 40 most recent entries when it holds over 100.
class VSHLRUCache final : public VSHCache, public std::enable_shared_from_this<VSHLRUCache> {
 public:
  static constexpr std::uint32_t kDefaultCacheSize = 40;

  static std::shared_ptr<VSHLRUCache> create(std::uint32_t cacheSize = kDefaultCacheSize);

  void flush() override;
  // A hit makes the key the most recently used.
  std::any objectForKey(const std::string& key) override;
  // Stores, makes the key the most recent, then evicts down to the limit.
  void setObject(std::any object, const std::string& key) override;
  void removeObjectForKey(const std::string& key) override;
  void removeAllObjects() override;
  std::vector<std::string> allKeys() const override;
  std::uint32_t cacheSize() const override { return cacheSize_; }
  std::size_t count() const override;
  // Least recently used first.
  std::vector<std::string> keysByUse() const;
  std::string description() const;

  void didReceiveMemoryWarning();

  struct Private;
  VSHLRUCache(const Private&, std::uint32_t cacheSize);

 private:
  using UseList = std::list<std::string>;
  struct Entry {
    std::any object;
    UseList::iterator use;
  };

  void touch(Entry& entry);
  void trimTo(std::size_t count);

  const std::uint32_t cacheSize_;
  mutable std::recursive_mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  UseList useList_;
  platform::NotificationToken memoryWarningToken_;
};
