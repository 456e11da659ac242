/*
 * Checks percent-escaping of URL arguments, its reverse, and the conversion between a query string
 * and a set of named arguments. The URL builder tests rest on the same rules: a builder takes a
 * URL apart into base and parameters, lets the parameters be changed and puts the URL together
 * again. Invalid escapes yield no value in the plain function, an empty value in parsing and an
 * assertion in the builder.
 */
#include <gtest/gtest.h>

#include "toolbox/VXTNSDictionaryURLArgumentsAdditions.h"
#include "toolbox/VXTNSStringURLArgumentsAdditions.h"
#include "toolbox/VXTURLBuilder.h"

namespace {

TEST(VXTURLArgumentsTest, Escaping) {
  // Escaping works on UTF-8 bytes, so the one letter é becomes the two escapes %C3%A9. A space
  // becomes %20, not "+".
  EXPECT_EQ(vxt_stringByEscapingForURLArgument("a b&c=d/\xc3\xa9"), "a%20b%26c%3Dd%2F%C3%A9");
  EXPECT_EQ(vxt_stringByEscapingForURLArgument("-_.~AZaz09"), "-_.~AZaz09");
  EXPECT_EQ(vxt_stringByEscapingForURLArgument("+%!*'();:@$,?#[]"),
            "%2B%25%21%2A%27%28%29%3B%3A%40%24%2C%3F%23%5B%5D");
}

TEST(VXTURLArgumentsTest, Unescaping) {
  // A "+" reads as a space, so a real plus has to arrive as %2B. Hex digits may be in either case,
  // but the decoded bytes must form valid UTF-8, which a lone FF does not.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"v+w%2B", "v w+"},
      {"%C3%a9", "\xc3\xa9"},
      {"%", std::nullopt},
      {"ab%4", std::nullopt},
      {"%zz", std::nullopt},
      {"%FF", std::nullopt},  // not UTF-8
      {"", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(vxt_stringByUnescapingFromURLArgument(text), expected) << text;
}

TEST(VXTURLArgumentsTest, Parsing) {
  // Pairs split at the first "=", so "b=x=y" gives "x=y". The first of two equal names wins, empty
  // pairs are skipped, an empty name is allowed, and a value that can't be decoded becomes empty
  // while its name stays.
  const std::vector<std::pair<std::string, VXTHttpArguments>> cases = {
      {"a=1&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
      {"x=1&x=2", {{"x", "1"}}},
      {"&&a=b&", {{"a", "b"}}},
      {"k%20y=v+w%2B", {{"k y", "v w+"}}},
      {"=v", {{"", "v"}}},
      {"a=%FF&b=x=y", {{"a", ""}, {"b", "x=y"}}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(vxt_dictionaryWithHttpArgumentsString(text), expected) << text;
  EXPECT_TRUE(vxt_dictionaryWithHttpArgumentsString(std::nullopt).empty());
}

TEST(VXTURLArgumentsTest, FormattingRoundTrips) {
  const VXTHttpArguments arguments = {{"a b", "c&d"}, {"e", ""}, {"\xc3\xa9", "+"}};
  const std::string text = vxt_httpArgumentsString(arguments);
  // Names come out in ascending byte order, which puts the é, starting with byte C3, after the
  // ASCII names.
  EXPECT_EQ(text, "a%20b=c%26d&e=&%C3%A9=%2B");
  EXPECT_EQ(vxt_dictionaryWithHttpArgumentsString(text), arguments);
  EXPECT_EQ(vxt_httpArgumentsString({}), "");
}

TEST(VXTURLBuilderTest, SplitsQueryAndFragmentFromBase) {
  VXTURLBuilder builder("https://h.example/p?a=1#f");
  EXPECT_EQ(builder.baseURLString(), "https://h.example/p");
  EXPECT_EQ(builder.parameters(), (VXTHttpArguments{{"a", "1"}}));
  // The fragment is dropped for good, and the "?" goes too once the last parameter is removed.
  EXPECT_EQ(builder.URL(), "https://h.example/p?a=1");
  builder.removeParameter("a");
  EXPECT_EQ(builder.URL(), "https://h.example/p");
}

TEST(VXTURLBuilderTest, NewParametersGoIntoTheQueryNotTheFragment) {
  // In the first URL the fragment repeats the query's text. Splitting at the wrong place would
  // leave "#" in the base or add x behind the fragment. A bare "?" counts as no parameters.
  const struct {
    const char* url;
    const char* base;
    const char* withX;
  } cases[] = {
      {"http://h/p?a=1#?a=1", "http://h/p", "http://h/p?a=1&x=1"},
      {"http://h/p?", "http://h/p", "http://h/p?x=1"},
      {"http://h/p?#f", "http://h/p", "http://h/p?x=1"},
      {"http://h/p?a=1&b=2#a=1", "http://h/p", "http://h/p?a=1&b=2&x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    VXTURLBuilder builder(c.url);
    EXPECT_EQ(builder.baseURLString(), c.base);
    builder.setValue("1", "x");
    EXPECT_EQ(builder.URL(), c.withX);
  }
}

TEST(VXTURLBuilderTest, ParametersAndValues) {
  auto builder = VXTURLBuilder::builderWithString("https://h.example/api");
  builder->setValue("x y", "q");
  builder->setIntegerValue(-5, "n");
  builder->setValue("12abc", "m");
  EXPECT_EQ(builder->valueForParameter("n"), "-5");
  EXPECT_EQ(builder->integerValueForParameter("n"), -5);
  EXPECT_EQ(builder->integerValueForParameter("m"), 12);
  // Zero stands both for text without leading digits and for a missing parameter; only
  // valueForParameter tells them apart.
  EXPECT_EQ(builder->integerValueForParameter("q"), 0);
  EXPECT_EQ(builder->integerValueForParameter("none"), 0);
  EXPECT_EQ(builder->valueForParameter("none"), std::nullopt);
  EXPECT_EQ(builder->URLString(), "https://h.example/api?m=12abc&n=-5&q=x%20y");
  // The returned collection is the builder's own, so a change made through it shows up at once.
  builder->parameters()["z"] = "1";
  EXPECT_EQ(builder->valueForParameter("z"), "1");
  builder->setParameters(std::nullopt);
  EXPECT_EQ(builder->URLString(), "https://h.example/api");
}

TEST(VXTURLBuilderTest, EqualityIgnoresOrderOfSetting) {
  VXTURLBuilder a("https://h.example/p"), b("https://h.example/p?");
  a.setValue("1", "x");
  a.setValue("2", "y");
  VXTURLBuilder c("https://h.example/p?y=2&x=1");
  EXPECT_EQ(a, c);
  EXPECT_EQ(a.hash(), c.hash());
  // The bases are equal, as the bare "?" is dropped, so the parameters alone make the difference.
  EXPECT_FALSE(a == b);
}

TEST(VXTURLBuilderDeathTest, InvalidUrlAsserts) {
  // A space in the host and a malformed escape both fail the constructor's assertion.
  EXPECT_DEATH(VXTURLBuilder("http://a b/"), "URL is invalid");
  EXPECT_DEATH(VXTURLBuilder("http://a/%zz"), "URL is invalid");
}

}  // namespace
