/*
 * Drives network images against a test HTTP server and checks the results through the
 * notifications they post. The fixture routes a few URLs, builds images that share one fetcher
 * service and, for the cached kind, one cache, and records the notifications whose names start
 * with kVSHNetworkImage. Its tests mostly start a fetch, spin the main run loop until enough posts
 * have arrived, then read the image, the cache or the request count. Two further suites need no
 * server: one covers rewriting http URLs to https, the other copying, equality, hashing and the
 * keyed form.
 */
#include "Shared/UserInterface/VSHNetworkImage.h"

#include <gtest/gtest.h>

#include "Shared/UserInterface/VSHCachedNetworkImage.h"
#include "Shared/UserInterface/VSHLRUCache.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "tests/fixtures/TestHttpServer.h"
#include "toolbox/VXTHTTPFetcherService.h"

namespace {

using kbtest::TestHttpServer;
using platform::RunLoop;
using platform::Url;
using Reply = TestHttpServer::Reply;

// The bitmap is left blank, since the tests look only at sizes: pngOf(8, 6) later decodes to a
// pixelWidth of 8. The string is built from an iterator pair, so zero bytes inside the PNG
// survive.
std::string pngOf(float width, float height) {
  const auto context = platform::GraphicsContext::createBitmap({width, height}, true, 1);
  const auto bytes = context->makeImage()->pngData();
  return {bytes.begin(), bytes.end()};
}

// One recorded notification. The sender is kept as a bare address to compare with, and the error
// is a copy, empty when the notification carried none.
struct Posted {
  std::string name;
  const void* sender;
  std::optional<platform::Error> error;
};

class VSHNetworkImageTest : public ::testing::Test {
 protected:
  VSHNetworkImageTest() {
    service->setAllowLocalhostRequest(true);
    service->setCookieStorageMethod(kVXTHTTPFetcherCookieStorageMethodNone);
    server.route("GET", "/wide.png", Reply::text(200, pngOf(400, 300), "image/png"));
    server.route("GET", "/small.png", Reply::text(200, pngOf(8, 6), "image/png"));
    server.route("GET", "/text", Reply::text(200, "not an image"));
  }

  template <class Kind = VSHCachedNetworkImage>
  std::shared_ptr<Kind> image(const std::string& full, const std::string& thumb = "/small.png") {
    auto made = Kind::createWithURLs(Url::parse(server.url(full)), Url::parse(server.url(thumb)),
                                     Url::parse("https://context.test/"), 3, "t", "s", service);
    // Images made by one test share the fixture's cache, so a later image can find what an earlier
    // one stored. For other kinds the call is discarded at compile time.
    if constexpr (std::is_same_v<Kind, VSHCachedNetworkImage>) made->setBackingCache(cache);
    return made;
  }
  // The count is a total since posted was last cleared, not a number of new posts. The extra
  // runReady lets a surplus post arrive too, so that an exact size check can catch it. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void waitForPosts(std::size_t count) {
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return posted.size() >= count; }, 10));
    RunLoop::main().runReady();
  }

  TestHttpServer server;
  std::shared_ptr<VXTHTTPFetcherService> service = VXTHTTPFetcherService::create();
  std::shared_ptr<VSHLRUCache> cache = VSHLRUCache::create();
  std::vector<Posted> posted;
  // The observer writes to posted through this, so the token is declared last: members are
  // destroyed in reverse order, and it goes before the vector does.
  platform::NotificationToken token = platform::NotificationCenter::defaultCenter().addObserver(
      "", [this](const platform::Notification& n) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (n.name().rfind("kVSHNetworkImage", 0) != 0) return;
        const auto* error = n.userInfoValue<platform::Error>("error");
        posted.push_back({n.name(), n.sender(), error ? std::optional(*error) : std::nullopt});
      });
};

// A true result means a request was started. The second call gives false because one is running,
// the third because the thumbnail is already held, and only the third leads to another post.
TEST_F(VSHNetworkImageTest, ThumbnailFetchDecodesCachesAndPostsWhenIdle) {
  const auto picture = image("/wide.png");
  EXPECT_TRUE(picture->fetchThumbnail());
  EXPECT_FALSE(picture->fetchThumbnail());  // one at a time, nothing posted
  waitForPosts(1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].name, kVSHNetworkImageThumbnailFetchDidSucceed);
  // The sender is posted as a base class pointer, so the test converts to that type before the
  // addresses are compared as void pointers.
  EXPECT_EQ(posted[0].sender, static_cast<const VSHNetworkImage*>(picture.get()));
  EXPECT_EQ(picture->thumbnail()->pixelWidth(), 8);
  EXPECT_EQ(server.requestCount(), 1u);

  // Already there: success again, queued until the loop runs, and no request.
  EXPECT_FALSE(picture->fetchThumbnail());
  EXPECT_EQ(posted.size(), 1u);
  RunLoop::main().runReady();
  EXPECT_EQ(posted.size(), 2u);
  EXPECT_EQ(server.requestCount(), 1u);

  // Unscaled, so cached as the downloaded bytes.
  const auto key =
      VSHNetworkImage::cacheKeyForImageURL(*Url::parse(server.url("/small.png")), {0, 0});
  // A maximum size of {0, 0} means no scaling. It is still part of the key, each side printed with
  // six decimals.
  EXPECT_EQ(key, server.url("/small.png") + ";0.000000;0.000000");
  const std::any cached = cache->objectForKey(key);
  // Given a pointer, any_cast returns null on a missing or different type instead of throwing, so
  // this checks what kind of value was stored.
  EXPECT_TRUE(std::any_cast<std::shared_ptr<const VSHNetworkImage::Data>>(&cached));
}

// The first image fills the shared cache by downloading. The second is never fetched, yet finds
// its full image there, and because unscaled entries are kept as bytes it can return the raw data
// as well.
TEST_F(VSHNetworkImageTest, UnscaledFullImageComesBackFromTheCacheAsImageAndBytes) {
  auto first = image("/small.png");
  first->setLoadImageImmediately(true);
  ASSERT_TRUE(first->fetchFullImage());
  waitForPosts(1);
  EXPECT_EQ(posted[0].name, kVSHNetworkImageFullImageFetchDidSucceed);
  const auto bytes = first->rawImageData();
  ASSERT_TRUE(bytes);

  const auto second = image("/small.png");
  ASSERT_TRUE(second->fullImage());
  EXPECT_EQ(second->fullImage()->pixelWidth(), 8);
  ASSERT_TRUE(second->rawImageData());
  EXPECT_EQ(*second->rawImageData(), *bytes);

  // A plain network image never reads a cache.
  const auto plain = image<VSHNetworkImage>("/small.png");
  EXPECT_FALSE(plain->fullImage());
  EXPECT_FALSE(plain->imageCache());
  EXPECT_FALSE(
      VSHNetworkImage::cacheContainsImageWithURL(*Url::parse(server.url("/small.png")), {}));
}

// Fitting keeps the aspect ratio: 400x300 into 100x100 uses the smaller of 100/400 and 100/300, so
// 0.25, and gives 100x75. An image that already fits, as in the third case, is not enlarged.
TEST_F(VSHNetworkImageTest, FullImagesScaleDownToFitAndCacheTheImage) {
  struct Case {
    platform::Size maxSize;
    bool async;
    platform::Size expected;
    int expectedPixelWidth;
  } cases[] = {
      {{100, 100}, false, {100, 75}, 100},
      {{100, 100}, true, {100, 75}, 100},
      {{1000, 1000}, false, {400, 300}, 400},
  };
  for (const auto& c : cases) {
    // The first two cases have the same URL and maximum size, hence the same cache key, so a
    // leftover entry could stand in for the scaling being tested. A leftover post would end
    // waitForPosts too early.
    cache->removeAllObjects();
    posted.clear();
    const auto picture = image("/wide.png");
    picture->setMaxFullimageSize(c.maxSize);
    picture->setAllowResizeAsynchronously(c.async);
    ASSERT_TRUE(picture->fetchFullImage());
    waitForPosts(1);
    // Read straight after the post, so in the asynchronous case as well the success may be
    // announced only once the scaled image is in place.
    ASSERT_TRUE(picture->fullImage());
    EXPECT_EQ(picture->fullImage()->size(), c.expected);
    EXPECT_EQ(picture->fullImage()->pixelWidth(), c.expectedPixelWidth);
    EXPECT_TRUE(picture->rawImageData());  // the download, kept before scaling
    const auto key = VSHNetworkImage::cacheKeyForImageURL(*picture->fullImageURL(), c.maxSize);
    const std::any cached = cache->objectForKey(key);
    // This must stop the test on a wrong type, because the any_cast by value below would throw.
    ASSERT_TRUE(std::any_cast<std::shared_ptr<const platform::Image>>(&cached));
    EXPECT_EQ(std::any_cast<std::shared_ptr<const platform::Image>>(cached), picture->fullImage());
  }
}

// Sizes are in points, and at scale 2 each point is two pixels. Fitted into {100, 100}, the
// picture measures 100x75 points and is 200 pixels wide. Into {400, 400} nothing has to shrink:
// 400x300 pixels are simply 200x150 points.
TEST_F(VSHNetworkImageTest, ScalingHappensAtTheScreenScale) {
  platform::GraphicsContextStack::setMainScreenScale(2);
  // No route exists for this path and none is needed: the image is not fetched and only lends its
  // resampleImage.
  const auto plain = image<VSHNetworkImage>("/x");
  const std::string png = pngOf(400, 300);
  const auto decoded = platform::Image::withData(std::vector<std::uint8_t>(png.begin(), png.end()));
  const auto half = plain->resampleImage(decoded, {100, 100});
  EXPECT_EQ(half->size(), (platform::Size{100, 75}));
  EXPECT_EQ(half->scale(), 2);
  EXPECT_EQ(half->pixelWidth(), 200);
  const auto unscaled = plain->resampleImage(decoded, {400, 400});
  EXPECT_EQ(unscaled->size(), (platform::Size{200, 150}));
  // The scale is global and would leak into later tests. The checks above are EXPECTs, so a
  // failing one still reaches this line.
  platform::GraphicsContextStack::setMainScreenScale(1);
}

// Each kind of failure has its own code: 404 is the HTTP status, -3001 a reply that is no image,
// -3003 a fetch refused after an earlier failure, and -3002 an image without a URL.
TEST_F(VSHNetworkImageTest, FailuresAreMarkedAndBlockRetriesUntilAllowed) {
  const auto picture = image("/missing.png", "/text");
  picture->setLoadImageImmediately(true);
  ASSERT_TRUE(picture->fetchFullImage());
  ASSERT_TRUE(picture->fetchThumbnail());
  waitForPosts(2);
  std::map<std::string, platform::Error> errors;
  // Keyed by name because the two fetches may finish in either order.
  for (const auto& p : posted) errors.emplace(p.name, *p.error);
  EXPECT_EQ(errors.at(kVSHNetworkImageFullImageFetchDidFail).code(), 404);
  const auto notImage = errors.at(kVSHNetworkImageThumbnailFetchDidFail);
  EXPECT_EQ(notImage.domain(), "com.veltra.VSHNetworkImage");
  EXPECT_EQ(notImage.code(), -3001);
  ASSERT_TRUE(notImage.userInfoValue<VSHNetworkImage::Data>("data"));
  // The body "not an image" is 12 bytes long, and the error carries those bytes along.
  EXPECT_EQ(notImage.userInfoValue<VSHNetworkImage::Data>("data")->size(), 12u);

  posted.clear();
  EXPECT_FALSE(picture->fetchFullImage());
  // No run loop turn lies between the clear and this check, so the refusal is posted before
  // fetchFullImage returns.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].error->code(), -3003);

  picture->setAllowFetchRetriesForFailures(true);
  EXPECT_TRUE(picture->fetchFullImage());
  // The two posts are the refusal above and the retry's own failure. The requests total three, for
  // full image, thumbnail and retry, since the refused call sent none.
  waitForPosts(2);
  EXPECT_EQ(server.requestCount(), 3u);

  const auto noURLs = VSHCachedNetworkImage::createWithURLs({}, {}, {}, 0);
  posted.clear();
  EXPECT_FALSE(noURLs->fetchThumbnail());
  RunLoop::main().runReady();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].error->code(), -3002);
}

TEST_F(VSHNetworkImageTest, DestroyingAnImageStopsItsFetch) {
  Reply silent;
  silent.silent = true;
  server.route("GET", "/never.png", silent);
  auto picture = image("/never.png");
  ASSERT_TRUE(picture->fetchFullImage());
  // Waits until the request has reached the server, so the image is destroyed in mid-fetch and not
  // before the fetch began.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 10));
  EXPECT_EQ(service->numberOfRunningFetchers(), 1u);
  picture.reset();
  // The test holds the only reference, so reset destroys the image, and its fetcher must be gone
  // at once, without a turn of the run loop. The runReady after it would bring out a late post.
  EXPECT_EQ(service->numberOfFetchers(), 0u);
  RunLoop::main().runReady();
  EXPECT_TRUE(posted.empty());
}

// The scheme is matched without regard to case, and an explicit port 80 is dropped, as it would be
// the wrong port for https. Port 8080, ftp and https pass unchanged, and the request's timeout is
// carried over.
TEST(VSHNetworkImageSecureTest, ForcedSecureLoadsUpgradeOnlyPlainDefaultPortHttp) {
  VSHNetworkImage::setForcesSecureImageLoads(true);
  const struct {
    const char* given;
    const char* expected;
  } cases[] = {
      {"http://img.test/a.png?x=1", "https://img.test/a.png?x=1"},
      {"HTTP://img.test:80/a.png", "https://img.test/a.png"},
      {"http://img.test:8080/a.png", "http://img.test:8080/a.png"},
      {"ftp://img.test/a.png", "ftp://img.test/a.png"},
      {"https://img.test/a.png", "https://img.test/a.png"},
  };
  for (const auto& c : cases) {
    const auto request = VSHNetworkImage::requestWithSecureURLForRequest(
        platform::UrlRequest(*Url::parse(c.given), 12));
    EXPECT_EQ(request->url().absoluteString(), c.expected) << c.given;
    EXPECT_EQ(request->timeout(), 12);
  }
  EXPECT_FALSE(VSHNetworkImage::requestWithSecureURLForRequest(std::nullopt));
  // The flag also reaches images made from URLs, both in the URL they report and in the request
  // they build.
  const auto made = VSHNetworkImage::createWithURLs(Url::parse("http://img.test/full"),
                                                    Url::parse("http://img.test/thumb"), {}, 0);
  EXPECT_EQ(made->fullImageURL()->absoluteString(), "https://img.test/full");
  EXPECT_EQ(made->thumbnailURLRequest()->url().absoluteString(), "https://img.test/thumb");
  // The flag is static, so it has to be put back for later tests. The same kind of URL must then
  // pass unchanged.
  VSHNetworkImage::setForcesSecureImageLoads(false);
  EXPECT_EQ(VSHNetworkImage::requestWithSecureURLForRequest(
                platform::UrlRequest(*Url::parse("http://img.test/a")))
                ->url()
                .absoluteString(),
            "http://img.test/a");
}

TEST(VSHNetworkImageValueTest, CopyEqualityHashAndKeyedForm) {
  const auto a = VSHCachedNetworkImage::createWithURLs(
      Url::parse("https://i.test/f"), Url::parse("https://i.test/t"), Url::parse("https://c.test/"),
      7, "Title", "Sub");
  a->setCookieStorageMethod(2);
  a->setMaxFullimageSize({5, 5});
  const auto copy = a->copy();
  EXPECT_TRUE(dynamic_cast<VSHCachedNetworkImage*>(copy.get()));
  EXPECT_TRUE(*copy == *a);
  EXPECT_EQ(copy->hash(), a->hash());
  // Size and cookie method fall back to their defaults in the copy, which is still equal to the
  // original, so neither counts towards equality or the hash.
  EXPECT_EQ(copy->maxFullimageSize(), (platform::Size{0, 0}));
  EXPECT_EQ(copy->cookieStorageMethod(), -1);

  const auto plain = VSHNetworkImage::createWithURLs(Url::parse("https://i.test/f"),
                                                     Url::parse("https://i.test/t"),
                                                     Url::parse("https://c.test/"), 1);
  // Equal in spite of index 1 against 7, missing titles and another class: the URLs decide.
  EXPECT_TRUE(*plain == *a);
  const auto other = VSHNetworkImage::createWithURLs(Url::parse("https://i.test/f"), {}, {}, 0);
  EXPECT_FALSE(*other == *plain);
  EXPECT_EQ(VSHNetworkImage::createWithURLs({}, {}, {}, 0)->hash(), 0u);

  const auto coded = a->encode();
  std::vector<std::string> keys;
  for (const auto& [key, value] : coded.items()) keys.push_back(key);
  // The comparison depends on order, and items() yields the keys alphabetically here. The maximum
  // size set above has no key, so it is not saved, while the cookie method is.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "kVSHNetworkImageContextURLKey", "kVSHNetworkImageCookieStorageMethodKey",
                      "kVSHNetworkImageFullImageURLKey", "kVSHNetworkImageIndexKey",
                      "kVSHNetworkImageSubtitleKey", "kVSHNetworkImageThumbnailURLKey",
                      "kVSHNetworkImageTitleKey"}));
  const auto decoded = VSHCachedNetworkImage::decode(coded);
  EXPECT_TRUE(*decoded == *a);
  EXPECT_EQ(decoded->index(), 7);
  EXPECT_EQ(decoded->title(), "Title");
  EXPECT_EQ(decoded->subtitle(), "Sub");
  EXPECT_EQ(decoded->cookieStorageMethod(), 2);
  // The keyed form holds no request, so decoding has to build one from the URL.
  EXPECT_TRUE(decoded->fullImageURLRequest());
}

}  // namespace
