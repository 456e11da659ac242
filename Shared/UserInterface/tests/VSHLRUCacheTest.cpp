/*
 * Checks the eviction order, default capacity and memory warning behaviour of the LRU cache, and
 * that the shared provider refuses another cache. The tests fill small caches with known keys and
 * read the order of use back, so each expected key follows from the sequence of calls before it.
 */
#include "Shared/UserInterface/VSHLRUCache.h"

#include <gtest/gtest.h>

#include "Shared/UserInterface/VSHDefaultImageCacheProvider.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/NotificationCenter.h"

namespace {

// Keys are added in rising order, so k0 is the least recently used and the highest number the most
// recent.
void fill(VSHLRUCache& cache, int count) {
  for (int i = 0; i < count; ++i) cache.setObject(i, "k" + std::to_string(i));
}

TEST(VSHLRUCacheTest, EvictsTheLeastRecentlyUsed) {
  const auto cache = VSHLRUCache::create(2);
  cache->setObject(std::string("A"), "a");
  cache->setObject(std::string("B"), "b");
  // The lookup counts as a use: it moves a behind b, so adding c evicts b.
  EXPECT_EQ(std::any_cast<std::string>(cache->objectForKey("a")), "A");
  cache->setObject(std::string("C"), "c");
  EXPECT_FALSE(cache->objectForKey("b").has_value());
  // keysByUse() runs from the least to the most recently used key.
  EXPECT_EQ(cache->keysByUse(), (std::vector<std::string>{"a", "c"}));

  // Replacing an object makes its key the most recent.
  cache->setObject(std::string("A2"), "a");
  // The order was c, a after the replacement, so d pushes out c rather than a.
  cache->setObject(std::string("D"), "d");
  EXPECT_EQ(cache->keysByUse(), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(std::any_cast<std::string>(cache->objectForKey("a")), "A2");

  cache->removeObjectForKey("a");
  // Removing an unknown key must leave the rest untouched.
  cache->removeObjectForKey("missing");
  EXPECT_EQ(cache->keysByUse(), std::vector<std::string>{"d"});
  EXPECT_EQ(cache->allKeys(), std::vector<std::string>{"d"});
  cache->flush();
  EXPECT_EQ(cache->count(), 0u);
  EXPECT_TRUE(cache->keysByUse().empty());
}

TEST(VSHLRUCacheTest, AFullDefaultCacheKeepsExactlyItsSize) {
  const auto cache = VSHLRUCache::create();
  EXPECT_EQ(cache->cacheSize(), 40u);
  fill(*cache, 40);
  EXPECT_EQ(cache->count(), 40u);
  // The 41st key evicts exactly one entry, k0.
  cache->setObject(40, "k40");
  EXPECT_EQ(cache->count(), 40u);
  EXPECT_FALSE(cache->objectForKey("k0").has_value());
  EXPECT_TRUE(cache->objectForKey("k1").has_value());
  EXPECT_EQ(cache->description(), "<VSHLRUCache> 40/40");
}

TEST(VSHLRUCacheTest, MemoryWarningEmptiesSmallCachesAndTrimsLargeOnes) {
  const auto small = VSHLRUCache::create(200);
  const auto large = VSHLRUCache::create(200);
  fill(*small, 40);
  fill(*large, 150);
  // The warning is global and reaches both caches: the one with 40 entries is emptied, while the
  // one with 150 keeps its newest 40, k110 to k149.
  platform::ApplicationLifecycle::shared().receiveMemoryWarning();
  EXPECT_EQ(small->count(), 0u);
  // Asserted, because front() and back() on an empty list would be undefined.
  ASSERT_EQ(large->count(), 40u);
  EXPECT_EQ(large->keysByUse().front(), "k110");
  EXPECT_EQ(large->keysByUse().back(), "k149");
}

TEST(VSHLRUCacheTest, ADestroyedCacheNoLongerListens) {
  auto cache = VSHLRUCache::create(2);
  // Drops the only owner, so the warning below would reach a dangling listener if the cache had
  // not unregistered.
  cache.reset();
  platform::ApplicationLifecycle::shared().receiveMemoryWarning();  // must not touch it
}

TEST(VSHDefaultImageCacheProviderDeathTest, TheSharedCacheCannotBeReplaced) {
  const auto provider = VSHDefaultImageCacheProvider::defaultImageCacheProvider();
  EXPECT_EQ(provider, VSHDefaultImageCacheProvider::defaultImageCacheProvider());
  EXPECT_EQ(provider->cache()->cacheSize(), 40u);
  // The call runs in a child process, so its abort does not end the test run. The text is a
  // pattern matched against the child's error output, double space included.
  EXPECT_DEATH(provider->setCache(VSHLRUCache::create()),
               "You can't override the shared class cache. Please implement  a custom "
               "VSHCacheProvider if you want to do this.");
}

}  // namespace
