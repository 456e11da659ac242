/*
 * Tests the building and reading of x-callback-url links and the splitting of mailto URLs. The
 * builder writes the fixed x- pairs first and the caller's parameters after them; the reader turns
 * a query back into a map of decoded values. In both directions a key without "=" is kept apart
 * from a key with a value, as nullopt. The mailto parser works on the raw string and gives its
 * headers in the same map type.
 */
#include "app-interop/XCallbackURL.h"

#include <gtest/gtest.h>

#include "app-interop/VSHMailtoParser.h"

namespace {

using platform::Url;

TEST(XCallbackURLTest, BuildsFixedPairsInOrderAndEscapesThem) {
  const auto url = XCallbackURLWithScheme("vapp", "open", "My App", Url::parse("https://i/x.png"),
                                          Url::parse("me://ok?r=1"), Url::parse("me://err"),
                                          Url::parse("me://no"), {{"k", "v w"}});
  ASSERT_TRUE(url);
  EXPECT_EQ(url->absoluteString(),
            "vapp://x-callback-url/open?x-source=My%20App&x-source-icon=https%3A%2F%2Fi%2Fx.png&"
            "x-success=me%3A%2F%2Fok%3Fr%3D1&x-error=me%3A%2F%2Ferr&x-cancel=me%3A%2F%2Fno&"
            "k=v%20w");
}

TEST(XCallbackURLTest, ParametersNullMarkersEncodingAndMissingParts) {
  EXPECT_FALSE(XCallbackURLWithScheme(std::nullopt, "a", {}, {}, {}, {}, {}, {}));
  EXPECT_EQ(XCallbackURLWithScheme("s", std::nullopt, {}, {}, {}, {}, {}, {})->absoluteString(),
            "s://x-callback-url/");
  // The last argument says whether parameters get escaped. "a%2Fb" passes unchanged with false,
  // for values escaped beforehand, and becomes "a%252Fb" with true, since its "%" is escaped
  // again.
  const VSHQueryParameters parameters{{"bare", std::nullopt}, {"u", "a%2Fb"}};
  EXPECT_EQ(
      XCallbackURLWithScheme("s", "go", {}, {}, {}, {}, {}, parameters, false)->absoluteString(),
      "s://x-callback-url/go?bare&u=a%2Fb");
  EXPECT_EQ(
      XCallbackURLWithScheme("s", "go", {}, {}, {}, {}, {}, parameters, true)->absoluteString(),
      "s://x-callback-url/go?bare&u=a%252Fb");
  // Unescaped text that is no URL gives none.
  EXPECT_FALSE(XCallbackURLWithScheme("s", "go", {}, {}, {}, {}, {}, {{"k", "a b"}}, false));
}

TEST(XCallbackURLTest, EscapingKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(urlEncode("aZ09-._~!*'();:@&=+$,/?%#[] é"),
            "aZ09-._~%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20%C3%A9");
  // A "+" stays a plus and does not become a space. Decoding fails on "%zz", which is not hex, and
  // on "%ff", which is no valid UTF-8.
  EXPECT_EQ(urlDecode("%C3%A9%20+"), "é +");
  EXPECT_FALSE(urlDecode("%zz"));
  EXPECT_FALSE(urlDecode("%ff"));
}

TEST(XCallbackURLTest, QueryParametersSplitAtTheFirstEqualsOnly) {
  const auto url = Url::parse(
      "me://x-callback-url/act?a=1&bare&blank=%20&r=myapp%3A%2F%2Fcb%3Fr%3D1&raw=myapp://"
      "cb?r=1&a=2");
  ASSERT_TRUE(url);
  EXPECT_TRUE(isXCallbackURL(*url));
  const auto parameters = xCallbackURL_queryParameters(*url);
  EXPECT_EQ(parameters.at("a"), "2");  // a later key replaces an earlier one
  // at() throws for an absent key, so this line also proves that "bare" is in the map, only
  // without a value.
  EXPECT_EQ(parameters.at("bare"), std::nullopt);
  EXPECT_EQ(parameters.at("blank"), " ");
  EXPECT_EQ(parameters.at("r"), "myapp://cb?r=1");
  EXPECT_EQ(parameters.at("raw"), "myapp://cb?r=1");
  EXPECT_FALSE(isXCallbackURL(*Url::parse("me://X-Callback-URL/act")));
}

TEST(VSHMailtoParserTest, SplitsAddressAndHeaders) {
  const auto mail = VSHMailtoParser::parserWithMailtoURL("mailto:a@b.c?subject=Hi&cc=x=y@d.e");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->scheme(), "mailto");
  EXPECT_EQ(mail->host(), "a@b.c");
  EXPECT_EQ(mail->query(), "subject=Hi&cc=x=y@d.e");
  EXPECT_EQ(mail->parameters(), (VSHQueryParameters{{"subject", "Hi"}, {"cc", "x=y@d.e"}}));

  // Nothing after the colon leaves the address absent, while "mailto:?to" below has an empty one:
  // a caller must tell nullopt from "".
  const auto bare = VSHMailtoParser::parserWithMailtoURL("mailto:");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->host(), std::nullopt);
  EXPECT_EQ(bare->query(), std::nullopt);
  EXPECT_TRUE(bare->parameters().empty());

  const auto headersOnly = VSHMailtoParser::parserWithMailtoURL("mailto:?to");
  EXPECT_EQ(headersOnly->host(), "");
  EXPECT_EQ(headersOnly->parameters(), (VSHQueryParameters{{"to", std::nullopt}}));

  // The prefix is compared with its case, and the colon is part of it.
  EXPECT_FALSE(VSHMailtoParser::parserWithMailtoURL("MAILTO:a@b.c"));
  EXPECT_FALSE(VSHMailtoParser::parserWithMailtoURL("http://a"));
  EXPECT_FALSE(VSHMailtoParser::parserWithMailtoURL("mailto"));
}

}  // namespace
