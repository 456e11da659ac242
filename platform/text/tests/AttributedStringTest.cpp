/*
 * Checks how an attributed string splits, merges and cuts its attribute runs as attributes and
 * characters change. The tests build a short string, edit it, and compare colour stretches,
 * effective ranges or whole strings. Ranges are {location, length} in UTF-16 code units, so {2, 3}
 * covers indexes 2 to 4.
 */
#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text/tests/TextTestSupport.h"

namespace platform {
namespace {

const std::string kLink = "LMAttributedLabel:Link";

TextAttributes colored(const Color& color) {
  return TextAttributes{{std::string(kForegroundColorAttributeName), color}};
}

// (range, value) of every stretch of the foreground colour over the whole text.
std::vector<std::pair<TextRange, std::optional<Color>>> colourRuns(const AttributedString& text) {
  std::vector<std::pair<TextRange, std::optional<Color>>> runs;
  text.enumerateAttribute(
      kForegroundColorAttributeName, {0, text.length()},
      [&](const AttributeValue* value, TextRange range, bool&) {
        // A null value marks a stretch without the colour; it is kept as nullopt so that gaps show
        // up in the expected lists.
        runs.emplace_back(range, value ? std::optional(std::get<Color>(*value)) : std::nullopt);
      });
  return runs;
}

TEST(AttributedStringTest, AddAndRemoveSplitAndMergeRuns) {
  AttributedString text(u"abcdefgh", colored(Color::black()));
  const Color red = Color::rgba(1, 0, 0);
  text.addAttribute(kForegroundColorAttributeName, red, {2, 3});
  // Kern covers 4 and 5 and so crosses the end of the red stretch. The runs become {0, 2}, {2, 2},
  // {4, 1}, {5, 1} and {6, 2}, while the colour alone still has three stretches.
  text.addAttribute(kKernAttributeName, 2.0f, {4, 2});
  EXPECT_EQ(colourRuns(text),
            (std::vector<std::pair<TextRange, std::optional<Color>>>{
                {{0, 2}, Color::black()}, {{2, 3}, red}, {{5, 3}, Color::black()}}));

  TextRange effective;
  const TextAttributes& at4 = text.attributesAtIndex(4, &effective);
  EXPECT_EQ(effective, (TextRange{4, 1}));
  EXPECT_EQ(*at4.get<float>(kKernAttributeName), 2.0f);
  // One attribute's effective range spans the runs where only other attributes change.
  text.attribute(kForegroundColorAttributeName, 3, &effective);
  EXPECT_EQ(effective, (TextRange{2, 3}));

  text.removeAttribute(kKernAttributeName, {0, 8});
  text.addAttribute(kForegroundColorAttributeName, Color::black(), {2, 3});
  text.attributesAtIndex(0, &effective);
  EXPECT_EQ(effective, (TextRange{0, 8})) << "equal neighbours merge into one run";
  EXPECT_EQ(text, AttributedString(u"abcdefgh", colored(Color::black())));
}

TEST(AttributedStringTest, EnumerationCutsToTheRangeAndStops) {
  AttributedString text(u"aabbcc");
  text.addAttribute(kLink, std::string("x"), {2, 2});
  std::vector<TextRange> seen;
  // The range covers indexes 1 to 4, so the first and last runs are cut to one unit each and the
  // middle one stays whole.
  text.enumerateAttributesInRange(
      {1, 4}, [&](const TextAttributes&, TextRange range, bool&) { seen.push_back(range); });
  EXPECT_EQ(seen, (std::vector<TextRange>{{1, 1}, {2, 2}, {4, 1}}));
  seen.clear();
  text.enumerateAttributesInRange({0, 6}, [&](const TextAttributes&, TextRange range, bool& stop) {
    seen.push_back(range);
    // Setting stop ends the enumeration after the current run, so two of the three runs are not
    // visited.
    stop = true;
  });
  EXPECT_EQ(seen, (std::vector<TextRange>{{0, 2}}));
}

TEST(AttributedStringTest, ReplacedCharactersTakeTheAttributesOfTheFirstReplacedOne) {
  const Color red = Color::rgba(1, 0, 0);
  AttributedString text(u"abcd");
  text.addAttribute(kForegroundColorAttributeName, red, {2, 2});

  AttributedString replaced = text;
  // The replaced "c" is red, so both new characters are red and the stretch grows from {2, 2} to
  // {2, 3}.
  replaced.replaceCharactersInRange({2, 1}, u"XY");
  EXPECT_EQ(replaced.string(), u"abXYd");
  EXPECT_EQ(colourRuns(replaced).back(), (std::pair{TextRange{2, 3}, std::optional(red)}));

  AttributedString inserted = text;
  // A length of 0 replaces nothing. The "-" lands between the uncoloured "b" and the red "c" and
  // extends the uncoloured stretch to {0, 3}.
  inserted.replaceCharactersInRange({2, 0}, u"-");
  EXPECT_EQ(colourRuns(inserted).front(), (std::pair{TextRange{0, 3}, std::optional<Color>()}))
      << "an insertion takes the attributes of the character before it";

  AttributedString atStart = text;
  // With no character before index 0, the new one matches the uncoloured "a" after it.
  atStart.replaceCharactersInRange({0, 0}, u">");
  EXPECT_EQ(colourRuns(atStart).front().first, (TextRange{0, 3}));

  AttributedString withString = text;
  // The inserted string keeps its own colour and splits the uncoloured stretch into {0, 1} and {3,
  // 1}. Deleting it below must give back a string equal to the one before.
  withString.insertAttributedString(AttributedString(u"!!", colored(Color::white(1))), 1);
  EXPECT_EQ(withString.string(), u"a!!bcd");
  EXPECT_EQ(colourRuns(withString)[1],
            (std::pair{TextRange{1, 2}, std::optional(Color::white(1))}));
  withString.deleteCharactersInRange({1, 2});
  EXPECT_EQ(withString, text);

  AttributedString doubled = text;
  // The argument is the string being changed, so appending must not lose or repeat text as it
  // grows.
  doubled.appendAttributedString(doubled);
  EXPECT_EQ(doubled.string(), u"abcdabcd");
  EXPECT_EQ(doubled.attributedSubstringFromRange({4, 4}), text);
}

TEST(AttributedStringTest, RangesCountUtf16CodeUnitsOutsideTheBasicPlane) {
  // U+1F600 takes two code units, so "b" stands at index 3.
  AttributedString text(
      std::string_view("a\xF0\x9F\x98\x80"
                       "b"));
  EXPECT_EQ(text.length(), 4);
  text.addAttribute(kLink, std::string("face"), {1, 2});
  EXPECT_EQ(text.attributedSubstringFromRange({1, 2}).utf8String(), "\xF0\x9F\x98\x80");
  TextRange effective;
  // Index 2 is the second half of the emoji's surrogate pair and must give the same attribute and
  // range as the first half.
  EXPECT_NE(text.attribute(kLink, 2, &effective), nullptr);
  EXPECT_EQ(effective, (TextRange{1, 2}));
  EXPECT_EQ(text.attribute(kLink, 3), nullptr);
}

TEST(AttributedStringTest, EqualityLooksAtCharactersAndAttributes) {
  const auto delegate = std::make_shared<const RunDelegate>(1, 2, 3);
  AttributedString a(u"ab");
  a.addAttribute(kRunDelegateAttributeName, delegate, {0, 1});
  AttributedString b(u"ab");
  b.addAttribute(kRunDelegateAttributeName, delegate, {0, 1});
  EXPECT_EQ(a, b);
  // The numbers are the same but the object is new; above, both strings hold the same pointer.
  b.addAttribute(kRunDelegateAttributeName, std::make_shared<const RunDelegate>(1, 2, 3), {0, 1});
  EXPECT_FALSE(a == b) << "run delegates compare by identity";
  EXPECT_FALSE(AttributedString(u"ab") == AttributedString(u"ac"));
  const TextCheckingResult link =
      TextCheckingResult::linkCheckingResult({0, 2}, *Url::parse("http://a.example"));
  AttributedString c(u"ab");
  c.addAttribute(kLink, link, {0, 2});
  EXPECT_EQ(*c.attributesAtIndex(1).get<TextCheckingResult>(kLink), link);
}

TEST(AttributedStringDeathTest, RangesOutsideTheTextAreProgrammingErrors) {
  AttributedString text(u"abc");
  // The range starts inside the text but ends at 4, past the length of 3.
  EXPECT_DEATH(text.addAttribute(kKernAttributeName, 1.0f, {2, 2}), "out of bounds");
  // Index 3 is the end of the text: a range may end there, but no character has attributes there.
  EXPECT_DEATH(text.attributesAtIndex(3), "out of bounds");
}

}  // namespace
}  // namespace platform
