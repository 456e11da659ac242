/*
 * Tests a named in-memory cache with expiry dates and a usage order, and an image cache built on
 * it that also counts pixels and evicts by budget. Storing and reading move a name to the recent
 * end of the order; expired entries are dropped when they are touched or when a memory warning
 * arrives. Time comes from a manual clock, so expiry happens exactly when a test advances it.
 * Warnings travel from the lifecycle through a notification center to the caches registered there.
 */
#include "loom/LMMemoryCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/LMImageMemoryCache.h"
#include "loom/Loom.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/gfx/GraphicsContext.h"

using namespace platform;

namespace {

constexpr double kHour = 3600;

using loomtest::makeImage;

std::string stringIn(const std::any& object) {
  const auto* string = std::any_cast<std::string>(&object);
  return string ? *string : "<none>";
}

class LMMemoryCacheTest : public ::testing::Test {
 protected:
  double now() const { return clock->now(); }
  void warnOfMemory() { lifecycle.receiveMemoryWarning(); }

  // Order matters here: the clock is replaced before anything can ask for the time, and the center
  // is built before, and destroyed after, the lifecycle and the cache that use it.
  ScopedManualClock clock;
  NotificationCenter center;
  ApplicationLifecycle lifecycle{center};
  std::shared_ptr<LMMemoryCache> cache = LMMemoryCache::create(0, &center);
};

TEST_F(LMMemoryCacheTest, ExpiredEntriesGoWhenTouched) {
  cache->storeObject(std::string("v"), "a", now() + kHour);
  cache->storeObject(std::string("w"), "b", now() + kHour);
  cache->storeObject(std::string("x"), "c", now() + kHour);
  EXPECT_EQ(stringIn(cache->objectWithName("a")), "v");
  clock->advance(kHour);  // exactly at the date counts as expired
  // Counting does not look at dates, so all three expired entries are still included. Each of the
  // next three calls then finds and removes the one it names.
  EXPECT_EQ(cache->count(), 3u);
  EXPECT_FALSE(cache->objectWithName("a").has_value());
  EXPECT_FALSE(cache->containsObjectWithName("b"));
  EXPECT_EQ(cache->dateOfLastAccessWithName("c"), std::nullopt);
  EXPECT_EQ(cache->count(), 0u);
}

TEST_F(LMMemoryCacheTest, StoringWithAPassedDateRemovesTheName) {
  cache->storeObject(std::string("old"), "a");
  // A date equal to now has already passed, so nothing is stored, and the older object under that
  // name goes too instead of being left as a stale answer.
  cache->storeObject(std::string("new"), "a", now());
  EXPECT_EQ(cache->count(), 0u);
  // An empty object is not stored either, so a name in the cache always has content behind it.
  cache->storeObject(std::any(), "a");
  EXPECT_EQ(cache->count(), 0u);
}

TEST_F(LMMemoryCacheTest, ReadingAndStoringMarkAsUsedButQueriesDoNot) {
  cache->storeObject(std::string("1"), "a");
  cache->storeObject(std::string("2"), "b");
  EXPECT_EQ(cache->nameOfLeastRecentlyUsedObject(), "a");
  clock->advance(5);
  // The read alone moves "a" behind "b" in the order and sets its access date to the current time.
  cache->objectWithName("a");
  EXPECT_EQ(cache->nameOfLeastRecentlyUsedObject(), "b");
  EXPECT_EQ(cache->nameOfMostRecentlyUsedObject(), "a");
  EXPECT_EQ(cache->dateOfLastAccessWithName("a"), now());

  clock->advance(5);
  EXPECT_TRUE(cache->containsObjectWithName("b"));
  // Still the time of storing, two advances of 5 ago: neither the containment check nor this
  // question counts as a use.
  EXPECT_EQ(cache->dateOfLastAccessWithName("b"), now() - 10);
  EXPECT_EQ(cache->nameOfLeastRecentlyUsedObject(), "b");

  // Storing under a known name replaces the object and moves it to the recent end without adding
  // an entry, so the count stays 2.
  cache->storeObject(std::string("3"), "b");
  EXPECT_EQ(cache->nameOfMostRecentlyUsedObject(), "b");
  EXPECT_EQ(stringIn(cache->objectWithName("b")), "3");
  EXPECT_EQ(cache->count(), 2u);
}

TEST_F(LMMemoryCacheTest, StoringAgainWithoutDateClearsTheEarlierExpiry) {
  cache->storeObject(std::string("1"), "a", now() + kHour);
  // The second store replaces the expiry along with the object. Keeping the old date would lose
  // "2" an hour too early.
  cache->storeObject(std::string("2"), "a");
  clock->advance(2 * kHour);
  EXPECT_EQ(stringIn(cache->objectWithName("a")), "2");
}

TEST_F(LMMemoryCacheTest, OnlyTheEndOfTheOrderIsExamined) {
  cache->storeObject(std::string("1"), "old", now() + kHour);
  cache->storeObject(std::string("2"), "live");
  clock->advance(kHour);
  // The query looks at one entry only. It finds "old" expired, removes it and returns nothing; it
  // does not go on to "live", which takes a second call.
  EXPECT_EQ(cache->nameOfLeastRecentlyUsedObject(), std::nullopt);
  EXPECT_EQ(cache->count(), 1u);
  EXPECT_EQ(cache->nameOfLeastRecentlyUsedObject(), "live");
  cache->removeObjectWithName("live");
  EXPECT_EQ(cache->nameOfMostRecentlyUsedObject(), std::nullopt);
}

TEST_F(LMMemoryCacheTest, RemovesByPrefix) {
  for (const char* name : {"a1", "ab", "ba"}) cache->storeObject(std::string(name), name);
  // "ba" contains the letter but does not start with it, so it stays.
  cache->removeAllObjectsWithPrefix("a");
  EXPECT_EQ(cache->count(), 1u);
  EXPECT_TRUE(cache->containsObjectWithName("ba"));
}

TEST_F(LMMemoryCacheTest, MemoryWarningDropsOnlyExpiredEntries) {
  cache->storeObject(std::string("1"), "soon", now() + 10);
  cache->storeObject(std::string("2"), "later", now() + kHour);
  cache->storeObject(std::string("3"), "never");
  // After 10 seconds "soon" is exactly at its date and counts as expired, "later" has 3590 seconds
  // left, and "never" has no date to reach.
  clock->advance(10);
  warnOfMemory();
  EXPECT_EQ(cache->count(), 2u);
  EXPECT_FALSE(cache->containsObjectWithName("soon"));
}

class LMImageMemoryCacheTest : public LMMemoryCacheTest {
 protected:
  // Listens to the same center as the inherited cache, so one warning reaches both.
  std::shared_ptr<LMImageMemoryCache> images = LMImageMemoryCache::create(0, &center);
};

TEST_F(LMImageMemoryCacheTest, CountsPixelsAtTheImageScale) {
  // Pixels, not points: (100 * 2) * (50 * 2) = 20000.
  EXPECT_EQ(LMImageMemoryCache::numberOfPixelsUsedByImage(makeImage({100, 50}, 2)), 20000u);
  EXPECT_EQ(LMImageMemoryCache::numberOfPixelsUsedByImage(nullptr), 0u);
}

TEST_F(LMImageMemoryCacheTest, RefusesWhatIsNotAnImage) {
  images->storeObject(makeImage({10, 10}), "a");
  // A refused object changes nothing: the image already stored as "a" survives, and "b" is never
  // created.
  images->storeObject(std::string("text"), "a");
  images->storeObject(std::string("text"), "b");
  EXPECT_EQ(images->count(), 1u);
  EXPECT_EQ(images->numberOfPixels(), 100u);
  const std::any stored = images->objectWithName("a");
  // any_cast matches the exact type, so readers must ask for a shared pointer to a const Image.
  EXPECT_NE(std::any_cast<std::shared_ptr<const Image>>(&stored), nullptr);
}

TEST_F(LMImageMemoryCacheTest, ReplacingAndRemovingKeepTheCountRight) {
  images->storeObject(makeImage({10, 10}), "a");
  images->storeObject(makeImage({20, 20}), "a");
  // The replaced image's 100 pixels are subtracted before the new 400 are added; otherwise the
  // count would drift to 500.
  EXPECT_EQ(images->numberOfPixels(), 400u);
  images->removeObjectWithName("a");
  EXPECT_EQ(images->numberOfPixels(), 0u);
}

TEST_F(LMImageMemoryCacheTest, EvictsLeastRecentlyUsedAboveTheBudget) {
  images->setMaxNumberOfPixels(1000);
  // Three images of 400 pixels make 1200, over the budget of 1000, so the oldest, "a", goes and
  // 800 remain.
  for (const char* name : {"a", "b", "c"}) images->storeObject(makeImage({20, 20}), name);
  EXPECT_EQ(images->numberOfPixels(), 800u);
  EXPECT_FALSE(images->containsObjectWithName("a"));
  EXPECT_EQ(images->nameOfLeastRecentlyUsedObject(), "b");
  // An image over the budget on its own does not stay either.
  images->storeObject(makeImage({40, 40}), "big");
  EXPECT_EQ(images->count(), 0u);
  EXPECT_EQ(images->numberOfPixels(), 0u);
}

TEST_F(LMImageMemoryCacheTest, MemoryWarningTrimsToTheStressBudget) {
  for (const char* name : {"a", "b", "c"}) images->storeObject(makeImage({20, 20}), name);
  warnOfMemory();
  EXPECT_EQ(images->count(), 3u);  // no budgets, no eviction
  images->setMaxNumberOfPixelsUnderStress(500);
  warnOfMemory();
  // From 1200 pixels, dropping "a" leaves 800 and dropping "b" leaves 400, which fits within 500,
  // so the most recent image stays.
  EXPECT_EQ(images->count(), 1u);
  EXPECT_TRUE(images->containsObjectWithName("c"));
}

TEST_F(LMImageMemoryCacheTest, RemoveAllObjectsZeroesTheCount) {
  images->storeObject(makeImage({20, 20}), "a");
  images->removeAllObjects();
  EXPECT_EQ(images->count(), 0u);
  EXPECT_EQ(images->numberOfPixels(), 0u);
}

TEST(LoomTest, SharedImageCacheIsMadeOnDemandAndReplaceable) {
  const auto first = Loom::imageMemoryCache();
  EXPECT_EQ(Loom::imageMemoryCache(), first);
  // Setting null discards the shared cache, and the next request makes a new one. The local first
  // keeps the old cache alive, so the new one cannot reuse its address and the comparison below
  // means something.
  Loom::setImageMemoryCache(nullptr);
  const auto second = Loom::imageMemoryCache();
  EXPECT_NE(second, first);
  second->storeObject(makeImage({1, 1}), "a");
  ApplicationLifecycle::shared().receiveMemoryWarning();  // the default centre reaches it
  EXPECT_EQ(second->count(), 1u);
  // Clears the shared cache again so that the image stored here does not carry over into other
  // tests.
  Loom::setImageMemoryCache(nullptr);
}

}  // namespace
