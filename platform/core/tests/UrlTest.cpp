/*
 * Checks parsing, composing, origin comparison, reference resolution and percent-encoding of URLs,
 * largely through tables of input and expected result. Parsing keeps the text as written, with
 * escapes undecoded and the host in its own case, so absoluteString can give the input back;
 * comparing origins is what ignores case and fills in default ports. Malformed text makes parse
 * give nothing, and whyNotParsed, called with the same text, tells the reason. The loops name the
 * current row with SCOPED_TRACE, since all rows fail on the same source line.
 */
#include "platform/core/Url.h"

#include <gtest/gtest.h>

namespace {

using platform::Url;

// One URL and the parts expected from it. Absent parts are written as -1 or nullptr to keep the
// rows plain literals; the loop turns them into nullopt before comparing.
struct ComponentCase {
  const char* text;
  const char* scheme;
  const char* host;
  int port;  // -1: none
  const char* path;
  const char* query;     // nullptr: none
  const char* fragment;  // nullptr: none
};

TEST(UrlTest, SplitsComponentsAndComposesTheSameText) {
  const ComponentCase cases[] = {
      {"http://example.com", "http", "example.com", -1, "", nullptr, nullptr},
      {"https://user:pw@Host.Example:8443/a/b?x=1&y=%20#frag", "https", "Host.Example", 8443,
       "/a/b", "x=1&y=%20", "frag"},
      {"http://[::1]:8008/setup/sorvik_info", "http", "::1", 8008, "/setup/sorvik_info", nullptr,
       nullptr},
      {"http://192.168.255.249:8008/?", "http", "192.168.255.249", 8008, "/", "", nullptr},
      {"mailto:someone@example.com", "mailto", "", -1, "someone@example.com", nullptr, nullptr},
      {"//host/only", "", "host", -1, "/only", nullptr, nullptr},
      {"relative/path?q#", "", "", -1, "relative/path", "q", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = Url::parse(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port < 0 ? std::nullopt : std::optional<int>(c.port));
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query ? std::optional<std::string>(c.query) : std::nullopt);
    EXPECT_EQ(url->fragment(), c.fragment ? std::optional<std::string>(c.fragment) : std::nullopt);
    // Composing must restore what the parts leave out: the host ::1 is held without brackets, yet
    // the text comes back as [::1].
    EXPECT_EQ(url->absoluteString(), c.text);
  }
}

// Each refusal says why, at the character that is wrong.
TEST(UrlTest, RejectsMalformedTextAndSaysWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://exa mple.com/", "a space at position 11"},
      {"http://host/%zz", "a broken %-escape at position 13"},
      {"http://host/%4", "a broken %-escape at position 13"},
      {"http://h/\x01", "a control character at position 10"},
      {"http://h/x\x7f", "a control character at position 11"},
      {"http://h/\xc3\xa9", "a character outside ASCII at position 10"},
      {"http://h/<", "the character '<' at position 10"},
      {"::bad", "no scheme before the ':' at position 1"},
      {"1http://x",
       "1http before the ':' at position 6 is not a scheme (a letter, then letters, digits, '+', "
       "'-' or '.')"},
      {"http://host:99999/", "the port 99999 is not a number from 0 to 65535"},
      {"http://host:-1/", "the port -1 is not a number from 0 to 65535"},
      {"http://host:8a/", "the port 8a is not a number from 0 to 65535"},
      {"http://[::1/", "a host opened with '[' and not closed"},
      {"http://a@b@c/", "a '[', ']' or second '@' in the user part"},
      {"a:b]", "the character ']' at position 4 outside a host"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Url::parse(text));
    EXPECT_EQ(Url::whyNotParsed(text), reason);
  }
  EXPECT_EQ(Url::whyNotParsed("kestrelbox://home?source=x"), "");
  EXPECT_EQ(Url::whyNotParsed("home"), "");
}

TEST(UrlTest, AccessorsForUserPortAndRequestTarget) {
  const auto url = *Url::parse("HTTPS://alice:s%3Acret@h/p?q=1#f");
  EXPECT_EQ(url.user(), "alice");
  // The escape stays as written; decoding %3A here would give a ':' that could no longer be told
  // from a separator.
  EXPECT_EQ(url.password(), "s%3Acret");
  // With no port written, the scheme supplies it, whatever its case: 443 for https, 80 for http
  // below, and none for ftp.
  EXPECT_EQ(url.effectivePort(), 443);
  EXPECT_EQ(url.pathAndQuery(), "/p?q=1");
  EXPECT_EQ(url.resourceSpecifier(), "//alice:s%3Acret@h/p?q=1#f");
  // An HTTP request target cannot be empty, so a missing path becomes "/".
  EXPECT_EQ(Url::parse("http://h")->pathAndQuery(), "/");
  // A ':' with no digits after it is accepted and counts as no port.
  EXPECT_EQ(Url::parse("http://h:/p")->port(), std::nullopt);
  EXPECT_EQ(Url::parse("http://h")->effectivePort(), 80);
  EXPECT_EQ(Url::parse("ftp://h")->effectivePort(), std::nullopt);
  EXPECT_EQ(Url::parse("http://h/x")->withScheme("https").absoluteString(), "https://h/x");
}

TEST(UrlTest, SameOriginIsSchemeHostAndEffectivePort) {
  const auto base = *Url::parse("http://Dev.local/a");
  // Case differs in scheme and host, and the written 80 equals the http default; path and query
  // play no part.
  EXPECT_TRUE(base.hasSameOrigin(*Url::parse("HTTP://dev.LOCAL:80/b?q")));
  EXPECT_FALSE(base.hasSameOrigin(*Url::parse("https://dev.local/a")));
  EXPECT_FALSE(base.hasSameOrigin(*Url::parse("http://dev.local:8008/a")));
  EXPECT_FALSE(base.hasSameOrigin(*Url::parse("http://evil.example/a")));
}

// The normal and abnormal examples of RFC 3986 section 5.4.
TEST(UrlTest, ResolvesReferencesAgainstABase) {
  const auto base = *Url::parse("http://a/b/c/d;p?q");
  // A relative path replaces the base's last segment, "d;p", so "g" gives /b/c/g, while "?y" keeps
  // that segment. Extra ".." steps stop at the root. Dot segments are removed from the path alone:
  // "g;x=1/../y" loses "g;x=1", but "g#s/../x" keeps its fragment whole. "http:g" has a scheme, so
  // it stands by itself even though the base shares that scheme.
  const std::pair<const char*, const char*> cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const auto& [reference, expected] : cases) {
    SCOPED_TRACE(reference);
    const auto resolved = base.resolve(reference);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->absoluteString(), expected);
  }
  // The base has a host but no path, so the merge has to supply the "/" between them.
  EXPECT_EQ(Url::parse("x", *Url::parse("http://h"))->absoluteString(), "http://h/x");
  EXPECT_FALSE(base.resolve("bad ref"));
}

TEST(UrlTest, PercentEncodingRoundTrips) {
  // '~' is left alone and '/' is escaped; the accented letter is encoded byte by byte, giving two
  // escapes.
  EXPECT_EQ(Url::percentEncode("a b/c~é"), "a%20b%2Fc~%C3%A9");
  // The second argument lists further characters to leave unescaped.
  EXPECT_EQ(Url::percentEncode("a b/c", "/"), "a%20b/c");
  // The explicit length carries the NUL into the string; built from the literal alone it would end
  // after "x".
  EXPECT_EQ(Url::percentEncode(std::string("x\0y", 3)), "x%00y");
  EXPECT_EQ(Url::percentDecode("a%20b%2fc%C3%A9"), "a b/c\xc3\xa9");
  // One escape that is cut short or has a non-hex digit fails the whole decode; nothing partial
  // comes back.
  EXPECT_FALSE(Url::percentDecode("bad%2"));
  EXPECT_FALSE(Url::percentDecode("bad%g0"));
}

}  // namespace
