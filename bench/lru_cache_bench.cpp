// The hit path of the network-image LRU cache (a lookup that moves the key to the most recent
// end, under its lock, answering a std::any), beside a plain unordered_map + list LRU.
#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Shared/UserInterface/VSHLRUCache.h"
#include "platform/gfx/Image.h"

namespace {

// Both the number of keys and the limit of both caches, so filling them evicts nothing and the
// timed lookups are hits.
constexpr int kEntries = 40;

// Keys of 57 or 58 characters that differ only in the number, so hashing and comparing them is
// part of the measured cost.
std::vector<std::string> keys() {
  std::vector<std::string> list;
  for (int i = 0; i < kEntries; ++i) {
    list.push_back("https://images.example.com/photos/" + std::to_string(i) +
                   ".png;0.000000;0.000000");
  }
  return list;
}

// The plain structure: no lock, values of one known type.
class PlainLRU {
 public:
  explicit PlainLRU(std::size_t limit) : limit_(limit) {}
  void put(const std::string& key, std::shared_ptr<const platform::Image> value) {
    if (auto it = map_.find(key); it != map_.end()) {
      it->second.value = std::move(value);
      // Relinks the node without allocating, and the iterator kept in the entry stays valid.
      order_.splice(order_.end(), order_, it->second.use);
      return;
    }
    // The list comes first, because the map entry stores an iterator to the new node.
    order_.push_back(key);
    map_.emplace(key, Entry{std::move(value), std::prev(order_.end())});
    while (map_.size() > limit_) {
      // The key is a reference into the list's front node, so the map entry has to go before the
      // node does.
      map_.erase(order_.front());
      order_.pop_front();
    }
  }
  // A miss gives null, and so does a hit on a stored null, which is what the benchmark stores.
  std::shared_ptr<const platform::Image> get(const std::string& key) {
    const auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.end(), order_, it->second.use);
    return it->second.value;
  }

 private:
  struct Entry {
    std::shared_ptr<const platform::Image> value;
    std::list<std::string>::iterator use;
  };
  std::size_t limit_;
  // Least recently used first. Holds the same keys as map_, each once.
  std::list<std::string> order_;
  std::unordered_map<std::string, Entry> map_;
};

void BM_VSHLRUCacheHit(benchmark::State& state) {
  const auto cache = VSHLRUCache::create(kEntries);
  const auto list = keys();
  for (const auto& key : list) cache->setObject(std::shared_ptr<const platform::Image>(), key);
  std::size_t i = 0;
  for (auto _ : state) {
    std::any hit = cache->objectForKey(list[i++ % kEntries]);
    // The pointer form of any_cast gives null on another type, so the type has to match the one
    // stored above.
    benchmark::DoNotOptimize(std::any_cast<std::shared_ptr<const platform::Image>>(&hit));
  }
}

void BM_PlainLRUHit(benchmark::State& state) {
  PlainLRU cache(kEntries);
  const auto list = keys();
  for (const auto& key : list) cache.put(key, nullptr);
  std::size_t i = 0;
  // Going round in insertion order, each lookup finds its key at the front, the least recent end,
  // so each hit moves a node.
  for (auto _ : state) benchmark::DoNotOptimize(cache.get(list[i++ % kEntries]));
}

}  // namespace

BENCHMARK(BM_VSHLRUCacheHit);
BENCHMARK(BM_PlainLRUHit);
BENCHMARK_MAIN();
