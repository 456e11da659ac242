#include "platform/text/Line.h"

#include <gtest/gtest.h>

#include "platform/gfx/tests/GfxTestSupport.h"
#include "platform/text/tests/TextTestSupport.h"

namespace platform {
namespace {

using texttest::regular;
using texttest::text;

class LineTest : public texttest::FakeEngineTest {};

TEST_F(LineTest, OffsetsAndIndexesMapBothWays) {
  // U+1F600 takes indexes 1 and 2 and one 5-wide glyph.
  const Line line = Line::create(text(u"a\U0001F600bc"));
  EXPECT_EQ(line.stringRange(), (TextRange{0, 5}));
  EXPECT_EQ(line.glyphCount(), 4);

  struct OffsetCase {
    std::int32_t index;
    float offset;
  };
  const OffsetCase offsets[] = {
      {0, 0}, {1, 5}, {2, 7.5f}, {3, 10}, {4, 15}, {5, 20}, {9, 20}, {-1, 0},
  };
  for (const OffsetCase& c : offsets) {
    EXPECT_FLOAT_EQ(line.offsetForStringIndex(c.index), c.offset) << c.index;
  }

  struct IndexCase {
    float x;
    std::int32_t index;
  };
  // The nearer edge of the cluster under x.
  const IndexCase indexes[] = {
      {-4, 0}, {2, 0}, {2.6f, 1}, {7.4f, 1}, {7.6f, 3}, {12, 3}, {13, 4}, {19, 5}, {100, 5},
  };
  for (const IndexCase& c : indexes) {
    EXPECT_EQ(line.stringIndexForPosition({c.x, 3}), c.index) << c.x;
  }
}

TEST_F(LineTest, HitTestsStopBeforeTheSeparator) {
  const Line line = Line::create(text(u"ab\r\n"));
  EXPECT_EQ(line.stringRange(), (TextRange{0, 4}));
  EXPECT_FLOAT_EQ(line.typographicBounds().width, 10);
  EXPECT_EQ(line.stringIndexForPosition({50, 0}), 2);
  EXPECT_FLOAT_EQ(line.offsetForStringIndex(3), 10);
}

TEST_F(LineTest, TruncatedLineTakesTheTokenAndKeepsTheTextsIndexes) {
  const Line line = Line::create(text(u"abcdefghij"));
  const Line token = Line::create(text(u"[+]", Font::boldSystemFont(10)));

  // The 18-wide token leaves room for 4 characters in 40.
  const std::optional<Line> cut = line.truncatedLine(40, TruncationType::End, &token);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->stringRange(), (TextRange{0, 10}));
  EXPECT_FLOAT_EQ(cut->typographicBounds().width, 38);
  ASSERT_EQ(cut->glyphRuns().size(), 2u);
  EXPECT_EQ(cut->glyphRuns()[0].stringRange(), (TextRange{0, 4}));
  // The token stands for the characters it replaces.
  EXPECT_EQ(cut->glyphRuns()[1].stringRange(), (TextRange{4, 6}));
  EXPECT_EQ(cut->glyphRuns()[1].attributes().get<Font>(kFontAttributeName)->face(), FontFace::Bold);
  EXPECT_EQ(cut->stringIndexForPosition({22, 0}), 4);
  EXPECT_EQ(cut->stringIndexForPosition({35, 0}), 10);

  // Without a token, "…" in the attributes where the text is cut.
  const std::optional<Line> plain = line.truncatedLine(30, TruncationType::Start, nullptr);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->glyphRuns()[0].glyphs().front().glyph, 0x2026u);
  EXPECT_EQ(plain->glyphRuns()[0].glyphs().back().cluster, 9);

  // A line that fits comes back as it is; a width below the token fails.
  EXPECT_FLOAT_EQ(line.truncatedLine(50, TruncationType::End, &token)->typographicBounds().width,
                  50);
  EXPECT_FALSE(line.truncatedLine(15, TruncationType::End, &token));
}

// An attributed label's own tail truncation of its last displayed line: the line's characters
// without their trailing space, the token appended, then cut to the width with the token.
TEST_F(LineTest, ALabelsLastLineEndsWithItsToken) {
  const AttributedString string = text(u"aaa bbb ccc ddd");
  const Line shown = Line::create(string.attributedSubstringFromRange({0, 7}));
  AttributedString characters = string.attributedSubstringFromRange({0, 8});
  characters.deleteCharactersInRange({7, 1});
  const AttributedString tokenText(std::u16string(u"[more]"), string.attributesAtIndex(7));
  characters.appendAttributedString(tokenText);
  const Line token = Line::create(tokenText);
  const std::optional<Line> last =
      Line::create(characters)
          .truncatedLine(shown.typographicBounds().width, TruncationType::End, &token);
  ASSERT_TRUE(last);
  std::u16string glyphs;
  for (const GlyphRun& run : last->glyphRuns()) {
    for (const ShapedGlyph& glyph : run.glyphs())
      glyphs.push_back(static_cast<char16_t>(glyph.glyph));
  }
  // 35 points hold "a" and the 30-wide token.
  EXPECT_EQ(glyphs, u"a[more]");
}

TEST_F(LineTest, TruncationKeepsGraphemeClustersWhole) {
  // "e" with a combining acute accent is one cluster of two code units (the accent has no
  // advance): 30 wide in all.
  const Line line = Line::create(text(u"abe\u0301fgh"));
  const std::optional<Line> end = line.truncatedLine(20, TruncationType::End, nullptr);
  ASSERT_TRUE(end);
  EXPECT_FLOAT_EQ(end->typographicBounds().width, 20);
  EXPECT_EQ(end->glyphCount(), 5) << "\"ab\", \"e\" with its accent, and the token";
  const std::optional<Line> start = line.truncatedLine(20, TruncationType::Start, nullptr);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->glyphCount(), 4) << "the token and \"fgh\", without the accent alone";
}

TEST_F(LineTest, DrawsFillStrokeAndUnderline) {
  AttributedString string = text(u"ab", regular(20));
  string.addAttribute(kUnderlineStyleAttributeName, kUnderlineStyleSingle, {0, 1});
  string.addAttribute(kStrokeWidthAttributeName, 10.0f, {1, 1});
  string.addAttribute(kStrokeColorAttributeName, Color::rgba(0, 0, 1), {1, 1});
  const Line line = Line::create(string);

  // A y-up space over a 50 × 30 canvas, baseline 20 below the top.
  const auto context = gfxtest::canvas(50, 30);
  context->translateCTM(0, 30);
  context->scaleCTM(1, -1);
  line.draw(*context, {0, 10});
  // "a": box 1-9 by 6-20, filled; underline from 22 to 23.
  EXPECT_EQ(gfxtest::probe(*context, 5, 12), gfxtest::kBlack);
  EXPECT_EQ(gfxtest::probe(*context, 5, 22), gfxtest::kBlack);
  EXPECT_EQ(gfxtest::probe(*context, 15, 22), gfxtest::kClear) << "the underline ends with \"a\"";
  // "b": box 11-19 by 6-20, outlined 2 wide in blue and not filled.
  EXPECT_EQ(gfxtest::probe(*context, 15, 6), gfxtest::kBlue);
  EXPECT_EQ(gfxtest::probe(*context, 15, 12), gfxtest::kClear);
}

}  // namespace
}  // namespace platform
