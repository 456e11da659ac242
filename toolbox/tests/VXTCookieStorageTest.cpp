/*
 * Tests which cookies go with which URL, at two levels: the static matching rule alone, then a
 * storage filled from response headers or directly. Expiry runs on a manual clock, so the tests
 * move time forward without waiting.
 */
#include "toolbox/VXTCookieStorage.h"

#include <gtest/gtest.h>

#include "platform/core/Clock.h"

namespace {

using platform::HttpCookie;
using platform::Url;

// The value is fixed at "v", so a test can recognise a replacement by its different value.
HttpCookie cookie(const std::string& name, const std::string& domain, const std::string& path = "/",
                  bool secure = false) {
  HttpCookie made(name, "v", domain, path);
  made.setSecure(secure);
  return made;
}

TEST(VXTCookieStorageTest, MatchesDomainsOnLabelsAndPathsOnSlashes) {
  struct Case {
    HttpCookie cookie;
    const char* url;
    bool matches;
  };
  // A leading dot admits the domain and its subdomains; without one the host must be equal.
  // "badexample.com" ends in the right letters but not at a label boundary, and "/ab" starts with
  // "/a" but not at a slash. A dotless host also matches under ".local" appended, and secure
  // cookies need https.
  const Case cases[] = {
      {cookie("a", ".example.com"), "http://example.com/", true},
      {cookie("a", ".example.com"), "http://www.example.com/x", true},
      {cookie("a", "example.com"), "http://www.example.com/x", false},  // host-only
      {cookie("a", "example.com"), "http://badexample.com/", false},
      {cookie("a", ".example.com"), "http://example.com.evil.net/", false},
      {cookie("a", "example.com", "/a"), "http://example.com/a", true},
      {cookie("a", "example.com", "/a"), "http://example.com/a/b", true},
      {cookie("a", "example.com", "/a"), "http://example.com/ab", false},
      {cookie("a", "example.com", "/a"), "http://example.com/b", false},
      {cookie("a", "example.com", "/a/"), "http://example.com/a/b", true},
      {cookie("a", "example.com", "/", true), "http://example.com/", false},
      {cookie("a", "example.com", "/", true), "https://example.com/", true},
      {cookie("a", "localhost"), "https://localhost/", true},
      {cookie("a", "localhost.local"), "https://localhost/", true},
      {cookie("a", ".localhost"), "https://localhost/", false},
      {cookie("a", "example.com"), "file:///tmp/x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VXTCookieStorage::cookieMatchesURL(c.cookie, *Url::parse(c.url)), c.matches)
        << c.cookie.description() << " for " << c.url;
}

// A Domain attribute naming a public suffix such as "com" or "co.uk" must not spread a cookie to
// unrelated hosts, and a cookie without Domain stays with its exact host, not even reaching a
// subdomain.
TEST(VXTCookieStorageTest, CookiesReachOnlyTheHostsTheirSetterMayName) {
  VXTCookieStorage storage;
  const struct {
    const char* setter;
    const char* field;
  } received[] = {
      {"https://evil.com/", "wide=1; Domain=com"},
      {"https://evil.co.uk/", "wide=1; Domain=.co.uk"},
      {"https://example.com/", "host=1"},
  };
  for (const auto& r : received) {
    const auto url = *Url::parse(r.setter);
    platform::HttpHeaders headers;
    headers.append("Set-Cookie", r.field);
    storage.setCookies(HttpCookie::cookiesFromResponseHeaders(headers, url));
  }
  for (const char* url : {"https://bank.com/", "https://bank.co.uk/", "https://sub.example.com/"})
    EXPECT_TRUE(storage.cookiesForURL(*Url::parse(url)).empty()) << url;
  // Shows that the empty results above do not come from a storage that dropped everything.
  EXPECT_EQ(storage.cookiesForURL(*Url::parse("https://example.com/")).size(), 1u);
}

TEST(VXTCookieStorageTest, StoringReplacesAtTheEndAndExpiryDeletes) {
  platform::ScopedManualClock clock;
  VXTCookieStorage storage;
  auto first = cookie("a", "example.com");
  // The third cookie has no name and is not kept, which the count of 2 below confirms.
  storage.setCookies({first, cookie("b", "example.com"), HttpCookie("", "v", "example.com", "/")});
  // Same name, domain and path as the first cookie, so it replaces that one and moves behind "b".
  HttpCookie newer("a", "new", "example.com", "/");
  newer.setExpiresDate(clock->now() + 10);
  storage.setCookies({newer});
  auto stored = storage.cookiesForURL(*Url::parse("http://example.com/"));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].name(), "b");
  EXPECT_EQ(stored[1].value(), "new");

  // Eleven seconds pass the ten-second lifetime of "a", leaving only "b", which has no expiry.
  clock->advance(11);
  EXPECT_EQ(storage.cookiesForURL(*Url::parse("http://example.com/")).size(), 1u);

  // Storing an already expired cookie removes the stored one with the same identity, which is how
  // a server deletes a cookie.
  HttpCookie expired("b", "gone", "example.com", "/");
  expired.setExpiresDate(clock->now() - 1);
  storage.setCookies({expired});
  EXPECT_TRUE(storage.cookiesForURL(*Url::parse("http://example.com/")).empty());
}

}  // namespace
