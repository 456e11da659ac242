/*
 * Tests the URL cache's eviction and the fetch history built around ETags. The history is driven
 * as a fetcher would: updateRequest adds If-None-Match before sending, and
 * updateFetchHistoryWithRequest records the reply. The cases check when a tag or body is
 * remembered, kept or dropped.
 */
#include "toolbox/VXTHTTPFetchHistory.h"

#include <gtest/gtest.h>

#include "platform/core/Clock.h"

namespace {

using platform::HttpHeaders;
using platform::Url;
using platform::UrlRequest;
using platform::UrlResponse;

UrlRequest requestFor(const std::string& path) {
  return UrlRequest(*Url::parse("https://example.com" + path));
}

UrlResponse responseFor(const std::string& path, int status, bool etag) {
  HttpHeaders headers;
  if (etag) headers.set("ETag", "\"t1\"");
  return UrlResponse(*Url::parse("https://example.com" + path), status, headers);
}

// Only the body size matters here: the cache files an entry under the request passed to the store
// call, not under this response's URL.
std::shared_ptr<VXTCachedURLResponse> entry(size_t bytes) {
  return std::make_shared<VXTCachedURLResponse>(responseFor("/", 200, true),
                                                std::vector<uint8_t>(bytes, 'x'));
}

TEST(VXTURLCacheTest, EvictsLeastRecentlyUsedButSparesReservations) {
  platform::ScopedManualClock clock;
  VXTURLCache cache(100);
  // A body equal to the capacity is refused, so the lookup finds nothing.
  cache.storeCachedResponse(entry(100), requestFor("/full"));
  EXPECT_EQ(cache.cachedResponseForRequest(requestFor("/full")), nullptr);

  cache.storeCachedResponse(entry(60), requestFor("/a"));
  // 60 + 50 = 110 exceeds 100. The clock has not moved, so store order breaks the tie and "/a"
  // goes, leaving 50.
  cache.storeCachedResponse(entry(50), requestFor("/b"));
  EXPECT_EQ(cache.cachedResponseForRequest(requestFor("/a")), nullptr);
  EXPECT_EQ(cache.totalDataSize(), 50u);

  cache.cachedResponseForRequest(requestFor("/b"))->setReservationDate(clock->now());
  // The total is again 110, but "/b" is reserved, so the entry just stored is the one evicted.
  cache.storeCachedResponse(entry(60), requestFor("/c"));
  EXPECT_NE(cache.cachedResponseForRequest(requestFor("/b")), nullptr);  // reserved: spared
  EXPECT_EQ(cache.cachedResponseForRequest(requestFor("/c")), nullptr);
  EXPECT_EQ(cache.totalDataSize(), 50u);

  // The default interval is 60 seconds and a reservation of exactly that age no longer protects.
  clock->advance(60);  // the reservation has run out
  cache.storeCachedResponse(entry(60), requestFor("/d"));
  EXPECT_EQ(cache.cachedResponseForRequest(requestFor("/b")), nullptr);
  EXPECT_NE(cache.cachedResponseForRequest(requestFor("/d")), nullptr);
  EXPECT_EQ(cache.totalDataSize(), 60u);
}

TEST(VXTHTTPFetchHistoryTest, RemembersTagsOfSuccessfulTaggedReplies) {
  VXTHTTPFetchHistory history;
  auto request = requestFor("/x");
  history.updateRequest(request, true);
  EXPECT_FALSE(request.valueForHeader("If-None-Match"));
  history.updateFetchHistoryWithRequest(request, responseFor("/x", 200, true), {'b'});
  history.updateRequest(request, true);
  EXPECT_FALSE(request.valueForHeader("If-None-Match"));  // remembering is off

  // Turning on body caching turns on remembering tags as well.
  history.setShouldCacheETaggedData(true);
  EXPECT_TRUE(history.shouldRememberETags());
  history.updateFetchHistoryWithRequest(request, responseFor("/x", 200, true), {'b'});
  auto next = requestFor("/x");
  history.updateRequest(next, true);
  EXPECT_EQ(next.valueForHeader("If-None-Match"), "\"t1\"");
  // A 304 carries no body and means the stored one is still current, so the remembered 'b' must
  // survive it.
  history.updateFetchHistoryWithRequest(next, responseFor("/x", 304, false), {});
  EXPECT_EQ(history.cachedDataForRequest(next), std::vector<uint8_t>{'b'});

  // A success without a tag and a failure with one both drop the remembered entry. Each round
  // stores a good reply first, so there is something to drop.
  for (const auto& [status, etag] : {std::pair{200, false}, std::pair{500, true}}) {
    history.updateFetchHistoryWithRequest(request, responseFor("/x", 200, true), {'b'});
    history.updateFetchHistoryWithRequest(request, responseFor("/x", status, etag), {'c'});
    EXPECT_FALSE(history.cachedDataForRequest(request)) << status;
  }

  history.updateFetchHistoryWithRequest(request, responseFor("/x", 200, true), {'b'});
  // Turning remembering off also forgets what was already stored.
  history.setShouldRememberETags(false);
  EXPECT_FALSE(history.cachedDataForRequest(request));
}

// With body caching on, a tag without its body must not be sent: a 304 reply would then leave no
// data to return.
TEST(VXTHTTPFetchHistoryTest, CachingBodiesSendsATagOnlyWithItsBody) {
  VXTHTTPFetchHistory history;
  history.setShouldRememberETags(true);
  auto request = requestFor("/x");
  history.updateFetchHistoryWithRequest(request, responseFor("/x", 200, true), {'b'});
  history.setShouldCacheETaggedData(true);  // the entry above holds a tag but no body
  auto next = requestFor("/x");
  history.updateRequest(next, true);
  EXPECT_FALSE(next.valueForHeader("If-None-Match"));

  // Storing the reply again, now with its body, makes the tag usable.
  history.updateFetchHistoryWithRequest(request, responseFor("/x", 200, true), {'b'});
  history.updateRequest(next, true);
  EXPECT_EQ(next.valueForHeader("If-None-Match"), "\"t1\"");
}

}  // namespace
