/*
 * Keeps objects in a map for lookup and their keys in a list ordered by use, least recent at the
 * front. Each map entry holds an iterator to its list node, so the two must change together, under
 * the mutex. Reads and stores move a key to the back, and trimming takes keys from the front.
 */
#include "Shared/UserInterface/VSHLRUCache.h"

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/NotificationCenter.h"

struct VSHLRUCache::Private {};

namespace {

// A warning at 100 entries empties the cache; at 101 it leaves 40. A cache of the default size
// stays at 40 or fewer, so it is emptied.
constexpr std::size_t kEmptiedUpTo = 100;
constexpr std::size_t kKeptAfterWarning = 40;

}  // namespace

std::shared_ptr<VSHLRUCache> VSHLRUCache::create(std::uint32_t cacheSize) {
  auto cache = std::make_shared<VSHLRUCache>(Private{}, cacheSize);
  // The observer is registered here because it needs the shared pointer. It captures a weak one,
  // as a strong one would let the observer keep the cache alive.
  const std::weak_ptr<VSHLRUCache> weak = cache;
  cache->memoryWarningToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationDidReceiveMemoryWarningNotification,
      [weak](const platform::Notification&) {
        if (const auto self = weak.lock()) self->didReceiveMemoryWarning();
      });
  return cache;
}

VSHLRUCache::VSHLRUCache(const Private&, std::uint32_t cacheSize) : cacheSize_(cacheSize) {}

void VSHLRUCache::touch(Entry& entry) {
  if (entry.use != std::prev(useList_.end())) {
    // Splicing moves the node without invalidating the iterator held in the entry.
    useList_.splice(useList_.end(), useList_, entry.use);
  }
}

void VSHLRUCache::trimTo(std::size_t count) {
  while (entries_.size() > count && !useList_.empty()) {
    // The map entry goes first, since its key is read from the list node.
    entries_.erase(useList_.front());
    useList_.pop_front();
  }
}

std::any VSHLRUCache::objectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return {};
  touch(it->second);
  return it->second.object;
}

void VSHLRUCache::setObject(std::any object, const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.object = std::move(object);
    touch(it->second);
  } else {
    useList_.push_back(key);
    entries_.emplace(key, Entry{std::move(object), std::prev(useList_.end())});
  }
  // The new key is at the back, so with a limit of 40 the 41st key pushes out the front one. With
  // a limit of 0 the object just stored is dropped too.
  trimTo(cacheSize_);
}

void VSHLRUCache::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  // Must come before the map erase, which destroys the iterator.
  useList_.erase(it->second.use);
  entries_.erase(it);
}

void VSHLRUCache::flush() {
  removeAllObjects();
}

void VSHLRUCache::removeAllObjects() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  useList_.clear();
}

std::vector<std::string> VSHLRUCache::allKeys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) keys.push_back(key);
  return keys;
}

std::vector<std::string> VSHLRUCache::keysByUse() const {
  std::lock_guard lock(mutex_);
  return {useList_.begin(), useList_.end()};
}

std::size_t VSHLRUCache::count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void VSHLRUCache::didReceiveMemoryWarning() {
  std::lock_guard lock(mutex_);
  trimTo(entries_.size() <= kEmptiedUpTo ? 0 : kKeptAfterWarning);
}

std::string VSHLRUCache::description() const {
  return "<VSHLRUCache> " + std::to_string(count()) + "/" + std::to_string(cacheSize_);
}
