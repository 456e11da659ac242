/*
 * Checks compiling, matching and replacing with regular expressions. Compiling gives nothing for a
 * bad pattern, so the result is tested or used like a pointer.
 */
#include "platform/core/RegularExpression.h"

#include <gtest/gtest.h>

namespace {

using platform::RegularExpression;

TEST(RegularExpressionTest, RefusesPatternsThatDoNotCompile) {
  EXPECT_FALSE(RegularExpression::compile("(unclosed"));
  // The byte 0xff cannot occur in UTF-8 text.
  EXPECT_FALSE(RegularExpression::compile("\xff"));
  EXPECT_TRUE(RegularExpression::compile("(?:a|b)+\\d"));
}

TEST(RegularExpressionTest, MatchesWithGroupsAndCaseOption) {
  const auto icon = RegularExpression::compile("^https?://\\S+-(\\d+x\\d+)-(\\d+)x\\.\\S+$");
  ASSERT_TRUE(icon);
  const auto found = icon->matches("https://cdn.example/icon-60x60-2x.png");
  ASSERT_EQ(found.size(), 1u);
  // Group 0 is the whole match, so two pairs of brackets make three groups.
  ASSERT_EQ(found[0].groups.size(), 3u);
  EXPECT_EQ(found[0].groups[1], "60x60");
  EXPECT_EQ(found[0].groups[2], "2");

  const auto optional = RegularExpression::compile("a(x)?b");
  // A group that took no part in the match has no value, unlike one that matched an empty text.
  EXPECT_EQ(optional->matches("ab")[0].groups[1], std::nullopt);

  const auto caseless =
      RegularExpression::compile("example\\.com", RegularExpression::kCaseInsensitive);
  EXPECT_EQ(caseless->numberOfMatches("EXAMPLE.COM and example.com"), 2u);
  EXPECT_EQ(RegularExpression::compile("example")->numberOfMatches("EXAMPLE"), 0u);
}

TEST(RegularExpressionTest, ReplacesWithTemplatesAndEscapedTexts) {
  const auto re = RegularExpression::compile("https?://(\\w+)\\.com/(.*)");
  EXPECT_EQ(re->replacingMatches("see https://site.com/päth", "app://$1?p=$2"),
            "see app://site?p=päth");
  // The dollar sign and the backslash each get a backslash in front, so the replacement puts back
  // "$1\x" literally instead of inserting group 1.
  const std::string literal = RegularExpression::escapedTemplate("$1\\x");
  EXPECT_EQ(literal, "\\$1\\\\x");
  EXPECT_EQ(re->replacingMatches("https://a.com/b", literal), "$1\\x");
}

}  // namespace
