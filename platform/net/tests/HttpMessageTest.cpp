/*
 * Follows header fields through an HTTP exchange: a collection that ignores case holds them, a
 * response derives its media type, charset and length from them, and cookies are parsed out of
 * "Set-Cookie" against the URL that sent them, then written back as one "Cookie" field. The cookie
 * tests concentrate on which domains a server may claim and on malformed fields, which yield no
 * cookie at all.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/UrlResponse.h"

namespace {

using platform::HttpCookie;
using platform::HttpHeaders;
using platform::Url;
using platform::UrlResponse;

TEST(HttpHeadersTest, LookupIgnoresCaseAndKeepsOrder) {
  HttpHeaders headers{{"Content-Type", "text/plain"}, {"X-A", "1"}};
  // set() replaces the value in place and keeps the spelling and position of the existing name,
  // which is why the first field is still "Content-Type".
  headers.set("content-type", "application/json");
  // add() joins onto an existing field: with ", " in general, but with "; " for "Cookie", whose
  // pairs are separated that way.
  headers.add("x-a", "2");
  headers.add("Cookie", "a=1");
  headers.add("COOKIE", "b=2");
  // append() keeps fields apart. "Set-Cookie" needs this because its dates contain commas, so a
  // joined value could not be split reliably.
  headers.append("Set-Cookie", "c=3");
  headers.append("set-cookie", "d=4");
  EXPECT_EQ(headers.fields().front(), HttpHeaders::Field("Content-Type", "application/json"));
  EXPECT_EQ(headers.value("X-a"), "1, 2");
  EXPECT_EQ(headers.value("cookie"), "a=1; b=2");
  EXPECT_EQ(headers.values("Set-Cookie"), (std::vector<std::string>{"c=3", "d=4"}));
  EXPECT_EQ(headers.value("Set-Cookie"), "c=3, d=4");
  headers.remove("SET-COOKIE");
  EXPECT_FALSE(headers.contains("Set-Cookie"));
  EXPECT_EQ(headers.size(), 3u);
}

TEST(UrlResponseTest, MimeTypeWithoutParametersAndLength) {
  // The media type is trimmed and put in lower case, while the charset loses its quotes but keeps
  // its case.
  const UrlResponse response(
      *Url::parse("http://h/x"), 200,
      HttpHeaders{{"content-type", " Text/HTML ; charset=\"UTF-8\""}, {"Content-Length", "42"}});
  EXPECT_EQ(response.mimeType(), "text/html");
  EXPECT_EQ(response.textEncodingName(), "UTF-8");
  EXPECT_EQ(response.expectedContentLength(), 42);
  const UrlResponse bare(*Url::parse("http://h/x"), 204, {});
  EXPECT_EQ(bare.mimeType(), "");
  // An unknown length is -1, which keeps it distinct from a body of 0 bytes.
  EXPECT_EQ(bare.expectedContentLength(), -1);
}

TEST(HttpCookieTest, ParsesSetCookieFieldsForAUrl) {
  // Time stands still under this clock, so Max-Age=60 can be compared with exactly now + 60.
  platform::ScopedManualClock clock;
  const auto url = *Url::parse("https://www.example.com/account/login");
  HttpHeaders received;
  for (const char* field : {
           "sid=abc; Path=/; Secure; HttpOnly",
           "pref=dark",                                // host-only, default path
           "wide=1; Domain=.Example.com; Max-Age=60",  // domain cookie
           "gone=1; Max-Age=0",                        // expires at once
           "dated=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Max-Age=x",
           "evil=1; Domain=other.com",            // not the server's domain
           "sub=1; Domain=mail.www.example.com",  // deeper than the host
           "noequals",
           "=empty-name",
       })
    received.append("Set-Cookie", field);
  // Of the nine fields, the two with foreign or deeper domains, the one without "=" and the one
  // with an empty name are dropped. The other five keep the order received, on which the indexes
  // below rely.
  const auto cookies = HttpCookie::cookiesFromResponseHeaders(received, url);
  ASSERT_EQ(cookies.size(), 5u);

  EXPECT_EQ(cookies[0].name(), "sid");
  EXPECT_EQ(cookies[0].domain(), "www.example.com");
  EXPECT_EQ(cookies[0].path(), "/");
  EXPECT_TRUE(cookies[0].isSecure());
  EXPECT_TRUE(cookies[0].isHttpOnly());
  EXPECT_FALSE(cookies[0].expiresDate());

  // Without a Path attribute the path is the URL's up to its last slash: "/account/login" gives
  // "/account".
  EXPECT_EQ(cookies[1].path(), "/account");
  EXPECT_FALSE(cookies[1].isSecure());

  // The leading dot marks a cookie for the whole domain; a host-only cookie such as cookies[0] has
  // none.
  EXPECT_EQ(cookies[2].domain(), ".example.com");
  EXPECT_EQ(cookies[2].expiresDate(), clock->now() + 60);

  ASSERT_TRUE(cookies[3].expiresDate());
  // An expired cookie is still returned, with a date in the past.
  EXPECT_LT(*cookies[3].expiresDate(), clock->now());

  // Max-Age would take precedence, but "x" is no number, so the Expires date is used.
  EXPECT_EQ(cookies[4].expiresDate(), 1623233894.0);
}

TEST(HttpCookieTest, APublicSuffixIsNoCookieDomain) {
  const struct {
    const char* url;
    const char* field;
    std::optional<std::string> domain;  // empty: the cookie is refused
  } cases[] = {
      {"https://evil.com/", "a=1; Domain=com", std::nullopt},
      {"https://evil.com/", "a=1; Domain=.COM", std::nullopt},
      {"https://www.example.co.uk/", "a=1; Domain=co.uk", std::nullopt},
      {"https://www.example.co.uk/", "a=1; Domain=example.co.uk", ".example.co.uk"},
      {"https://someone.github.io/", "a=1; Domain=github.io", std::nullopt},
      {"http://printer.local/", "a=1; Domain=local", std::nullopt},
      // A host that is itself a public suffix keeps its cookie to itself.
      {"https://co.uk/", "a=1; Domain=co.uk", "co.uk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.field);
    const auto cookie = HttpCookie::parseSetCookie(c.field, *Url::parse(c.url));
    if (!c.domain) {
      EXPECT_FALSE(cookie);
      continue;
    }
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->domain(), *c.domain);
  }
}

// A value with a line break or another control character would reach the "Cookie" field of a
// later request as it is.
TEST(HttpCookieTest, FieldsWithControlCharactersSetNothing) {
  const auto url = *Url::parse("https://www.example.com/");
  // The explicit length 5 carries the NUL into the string; without it the text would end at "a=1",
  // a valid cookie.
  const std::string fields[] = {
      "a=1\r\nX-Injected: 1", "a=1\nb",  std::string("a=1\0b", 5), "a=\x01",
      "a=1; Path=/\r",        "a\x7f=1", "a=1; Domain=\x1bx"};
  for (const auto& field : fields) {
    SCOPED_TRACE(field);
    EXPECT_FALSE(HttpCookie::parseSetCookie(field, url));
  }
  // A tab is the one control character accepted here, and it stays in the value.
  EXPECT_EQ(HttpCookie::parseSetCookie("a=1\t2; Path=/", url)->value(), "1\t2");
}

TEST(HttpCookieTest, ReadsTheUsualDateForms) {
  const double expected = 784111777;  // 1994-11-06 08:49:37 UTC
  // These are the three date forms of HTTP: the two-digit year 94 has to become 1994, and the last
  // form pads the day with a space.
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(HttpCookie::parseDate(text), expected);
  }
  EXPECT_FALSE(HttpCookie::parseDate("not a date"));
  // Day 32 is refused, not carried over into December.
  EXPECT_FALSE(HttpCookie::parseDate("Sun, 32 Nov 1994 08:49:37 GMT"));
}

TEST(HttpCookieTest, IpHostsTakeNoDomainCookiesAndHeadersJoinCookies) {
  const auto url = *Url::parse("http://192.168.255.249:8008/setup/x");
  // "168.255.249" matches the end of the host as text, but an address has no parent domain, so an
  // ordinary suffix match would be wrong. Naming the full address is accepted.
  EXPECT_FALSE(HttpCookie::parseSetCookie("a=1; Domain=168.255.249", url));
  EXPECT_EQ(HttpCookie::parseSetCookie("a=1; Domain=192.168.255.249", url)->domain(),
            ".192.168.255.249");

  const auto fields =
      HttpCookie::requestHeaderFields({HttpCookie("a", "1", "h"), HttpCookie("b", "x=y", "h")});
  EXPECT_EQ(fields, (HttpHeaders{{"Cookie", "a=1; b=x=y"}}));
  // No cookies means no field at all, not an empty "Cookie".
  EXPECT_TRUE(HttpCookie::requestHeaderFields({}).empty());
}

}  // namespace
