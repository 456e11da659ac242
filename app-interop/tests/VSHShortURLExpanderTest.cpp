/*
 * Tests the look-up of short links at a web service, played here by a local HTTP server, and the
 * building of icon URLs. expandShortURL compares the link's host with the configured one: another
 * host gets its own URL back within the call, a match sends a request and answers later through
 * the main run loop. The callback gets the long URL or, on failure, the short link itself, so a
 * caller has a URL to open either way. The icon tests at the end use neither server nor fixture.
 */
#include "app-interop/VSHShortURLExpander.h"

#include <gtest/gtest.h>

#include "app-interop/VSHSourceIconURL.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/TestHttpServer.h"
#include "toolbox/VXTHTTPFetcherService.h"

namespace {

using kbtest::TestHttpServer;
using platform::RunLoop;
using platform::Url;
using Reply = TestHttpServer::Reply;

// The link has a query of its own, so an unescaped "&y=2" would be read as a parameter of the
// look-up request.
constexpr const char* kShortLink = "https://s.test/abc?x=1&y=2";

class VSHShortURLExpanderTest : public ::testing::Test {
 protected:
  VSHShortURLExpanderTest() {
    service->setAllowLocalhostRequest(true);
    service->setCookieStorageMethod(kVXTHTTPFetcherCookieStorageMethodNone);
  }

  // The result must still be empty right after the call, then the main run loop turns for up to 10
  // s until the callback fills it. "(none)" stands for a callback that never came and makes the
  // comparison fail with readable text.
  std::string expand(const std::string& link) {
    std::optional<Url> result;
    expander.expandShortURL(*Url::parse(link), [&](const Url& url) { result = url; });
    EXPECT_FALSE(result) << "a short link is looked up asynchronously";
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 10));
    return result ? result->absoluteString() : "(none)";
  }
  void reply(Reply answer) { server.route("GET", "/urlshortener/v1/url", std::move(answer)); }

  TestHttpServer server;
  std::shared_ptr<VXTHTTPFetcherService> service = VXTHTTPFetcherService::create();
  // Members are initialized in the order they are declared, so the server and the service must
  // stay above the expander, which takes both. The key holds "&" and "=" to show that it is
  // escaped as well.
  VSHShortURLExpander expander{"k&y=1", "s.test", server.url(""), service};
};

TEST_F(VSHShortURLExpanderTest, SendsTheEscapedLinkAndKeyAndTakesTheLongURL) {
  reply(Reply::text(200, R"({"status": "OK", "longUrl": "https://long.example/a?b=c"})",
                    "application/json"));
  EXPECT_EQ(expand(kShortLink), "https://long.example/a?b=c");
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(
      server.requests()[0].target,
      "/urlshortener/v1/url?shortUrl=https%3A%2F%2Fs.test%2Fabc%3Fx%3D1%26y%3D2&key=k%26y%3D1");
  EXPECT_EQ(expander.apiKeyParam(), "&key=k%26y%3D1");
  EXPECT_EQ(VSHShortURLExpander().apiKeyParam(), "");
}

TEST_F(VSHShortURLExpanderTest, AnyFailureGivesTheShortLinkBack) {
  const std::pair<const char*, Reply> cases[] = {
      {"error member",
       Reply::text(200, R"({"error": {"code": 400}, "status": "OK", "longUrl": "https://l/"})")},
      {"status not OK", Reply::text(200, R"({"status": "REMOVED", "longUrl": "https://l/"})")},
      {"OK without long URL", Reply::text(200, R"({"status": "OK"})")},
      {"OK with a long URL that is no text", Reply::text(200, R"({"status": "OK", "longUrl": 5})")},
      {"OK with a long URL that is no URL",
       Reply::text(200, R"({"status": "OK", "longUrl": "a b"})")},
      {"not an object", Reply::text(200, R"(["https://l/"])")},
      {"not JSON", Reply::text(200, "<html>")},
      {"HTTP error", Reply::text(500, R"({"status": "OK", "longUrl": "https://l/"})")},
  };
  for (const auto& [name, answer] : cases) {
    reply(answer);
    EXPECT_EQ(expand(kShortLink), kShortLink) << name;
  }
}

TEST_F(VSHShortURLExpanderTest, OtherHostsComeBackAtOnceWithoutARequest) {
  std::optional<Url> result;
  expander.expandShortURL(*Url::parse("https://other.test/abc"),
                          [&](const Url& url) { result = url; });
  // The run loop has not turned since the call, so the callback must have run inside
  // expandShortURL.
  EXPECT_EQ(result, Url::parse("https://other.test/abc"));
  // The host comparison minds case: "S.test" is not "s.test".
  EXPECT_FALSE(expander.isShortURL(*Url::parse("https://S.test/abc")));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(VSHShortURLExpanderTest, ASilentServiceTimesOutOnTheClock) {
  // With a clock moved by hand the test passes through the whole timeout without waiting for it.
  platform::ScopedManualClock clock;
  Reply silent;
  silent.silent = true;
  reply(silent);
  std::optional<Url> result;
  expander.expandShortURL(*Url::parse(kShortLink), [&](const Url& url) { result = url; });
  // The request has to reach the server before time moves on, so that what runs out is the wait
  // for an answer.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 10));
  RunLoop::main().runFor(platform::UrlRequest::kDefaultTimeout - 1);
  EXPECT_FALSE(result);
  // One short of the limit nothing has come; two more lands one past it, so the pair of steps
  // brackets the timeout.
  RunLoop::main().runFor(2);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 10));
  EXPECT_EQ(result, Url::parse(kShortLink));
}

TEST(VSHSourceIconURLTest, BuildsListsAndPicksSizes) {
  // The size placeholder stays in the path, escaped to "%25size%25", and the sizes travel in the
  // query as "29,58" with the comma escaped. The URL thus carries all that the two readers below
  // need.
  const auto icon = VSHSourceIconURL::sourceIconURLWithBaseURLString(
      "https://icons.test/base", "My App", "icon_%size%.png", {"29", "58"});
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->absoluteString(),
            "https://icons.test/base/My%20App/icon_%25size%25.png?size=29%2C58");
  EXPECT_EQ(VSHSourceIconURL::availableSizesForSourceIconURL(*icon),
            (std::vector<std::string>{"29", "58"}));
  // A size must be in the URL's own list: 40 is not, so there is no URL. For 58 the placeholder is
  // filled in and the query dropped.
  EXPECT_FALSE(VSHSourceIconURL::URLForSize("40", *icon));
  EXPECT_EQ(VSHSourceIconURL::URLForSize("58", *icon)->absoluteString(),
            "https://icons.test/base/My%20App/icon_58.png");

  // Each of these lacks one needed part: the placeholder in the file name, the app name, the
  // sizes. Below them, a URL without a "size" parameter has no list and so no URL for a size.
  EXPECT_FALSE(
      VSHSourceIconURL::sourceIconURLWithBaseURLString("https://i/", "A", "icon.png", {"1"}));
  EXPECT_FALSE(VSHSourceIconURL::sourceIconURLWithBaseURLString("https://i/", "", "%size%", {"1"}));
  EXPECT_FALSE(VSHSourceIconURL::sourceIconURLWithBaseURLString("https://i/", "A", "%size%", {}));
  EXPECT_FALSE(VSHSourceIconURL::availableSizesForSourceIconURL(*Url::parse("https://i/a?s=1")));
  EXPECT_FALSE(VSHSourceIconURL::URLForSize("1", *Url::parse("https://i/a")));
}

}  // namespace
