#include "platform/text/StringDrawing.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "platform/gfx/tests/GfxTestSupport.h"
#include "platform/text/tests/TextTestSupport.h"

namespace platform {
namespace {

using texttest::regular;

class StringDrawingTest : public texttest::FakeEngineTest {};

TEST_F(StringDrawingTest, SizeWithFontMeasuresOneLineRoundedUp) {
  struct Case {
    const char* text;
    Font font;
    Size size;
  };
  const Case cases[] = {
      {"Hello world", regular(10), {55, 12}},
      // 8.5 × 5 = 42.5 wide, 20.4 tall.
      {"Hello", regular(17), {43, 21}},
      {"Bold", Font::boldSystemFont(10), {24, 12}},
      {"trailing  ", regular(10), {50, 12}},
      {"two\nlines", regular(10), {40, 12}},
      {"", regular(10), {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(sizeWithFont(c.text, c.font), c.size) << c.text;
}

TEST_F(StringDrawingTest, SizeForWidthCutsOneLine) {
  // "Hello world" is 55 wide; cut to 30 the tail mode keeps "Hello" and the 5-wide "…".
  EXPECT_EQ(sizeWithFont("Hello world", regular(), 30, LineBreakMode::TruncateTail),
            (Size{30, 12}));
  EXPECT_EQ(sizeWithFont("Hello world", regular(), 30, LineBreakMode::Clip), (Size{30, 12}));
  EXPECT_EQ(sizeWithFont("Hello", regular(), 30, LineBreakMode::TruncateTail), (Size{25, 12}));
}

TEST_F(StringDrawingTest, ConstrainedSizeWrapsAndCountsTheLinesThatFit) {
  struct Case {
    Size constraint;
    LineBreakMode mode;
    Size size;
  };
  // "aaa bbb ccc" breaks after "aaa bbb " at 40 (the line is 35 wide without its space).
  const Case cases[] = {
      {{40, FLT_MAX}, LineBreakMode::WordWrap, {35, 24}},
      {{40, 30}, LineBreakMode::WordWrap, {35, 24}},
      {{40, 20}, LineBreakMode::WordWrap, {35, 12}},
      // Even a height below one line shows the first line.
      {{40, 5}, LineBreakMode::WordWrap, {35, 12}},
      // The cut last line keeps "aaa bbb" and the token: 40 wide.
      {{40, 20}, LineBreakMode::TruncateTail, {40, 12}},
      {{22, FLT_MAX}, LineBreakMode::CharWrap, {15, 36}},
      {{FLT_MAX, FLT_MAX}, LineBreakMode::WordWrap, {55, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sizeWithFont("aaa bbb ccc", regular(), c.constraint, c.mode), c.size)
        << c.constraint.description() << " mode " << static_cast<int>(c.mode);
  }
}

TEST_F(StringDrawingTest, TheLastLineShownIsCutToShowTheRestOfItsParagraph) {
  const Size oneLine{FLT_MAX, 12};
  // The rest of "aaa bbb ccc" does not fit in 40: "aaa bbb…".
  EXPECT_EQ(sizeWithFont("aaa bbb ccc\nd", regular(), Size{40, 12}, LineBreakMode::TruncateTail),
            (Size{40, 12}));
  // "aa bb" ends its paragraph: the paragraph left out below adds no token.
  EXPECT_EQ(sizeWithFont("aa bb\ncc", regular(), Size{30, 12}, LineBreakMode::TruncateTail),
            (Size{25, 12}));
  EXPECT_EQ(sizeWithFont("aa bb\ncc", regular(), oneLine, LineBreakMode::TruncateTail),
            (Size{25, 12}));
}

TEST_F(StringDrawingTest, ShrinkToFitTriesWholePointsDownToTheMinimum) {
  struct Case {
    float minimum;
    float width;
    float actual;
    Size size;
  };
  // "Hello world" is 5.5 × the point size wide.
  const Case cases[] = {
      {6, 60, 10, {55, 12}},
      // 9 pt: 49.5, 8 pt: 44, 7 pt: 38.5.
      {6, 40, 7, {39, 9}},
      // Nothing above the minimum fits: the minimum, cut at the tail ("Hello wor…" at 8 pt).
      {8, 40, 8, {40, 10}},
      // A minimum at or above the size does not shrink.
      {12, 40, 10, {40, 12}},
  };
  for (const Case& c : cases) {
    float actual = 0;
    EXPECT_EQ(sizeWithFont("Hello world", regular(10), c.minimum, &actual, c.width,
                           LineBreakMode::TruncateTail),
              c.size)
        << c.minimum << " " << c.width;
    EXPECT_EQ(actual, c.actual) << c.minimum << " " << c.width;
  }
}

TEST_F(StringDrawingTest, BoundingRectFollowsItsOptions) {
  const TextAttributes attributes = texttest::withFont(regular());
  using enum StringDrawingOptions;
  struct Case {
    StringDrawingOptions options;
    Size size;
    Rect rect;
  };
  const Case cases[] = {
      {UsesLineFragmentOrigin, {40, FLT_MAX}, {0, 0, 35, 24}},
      // The height limits only when the last line is cut.
      {UsesLineFragmentOrigin, {40, 20}, {0, 0, 35, 24}},
      {UsesLineFragmentOrigin | TruncatesLastVisibleLine, {40, 20}, {0, 0, 40, 12}},
      // One line from the baseline.
      {None, {40, 20}, {0, -8, 55, 12}},
      {TruncatesLastVisibleLine, {40, 20}, {0, -8, 40, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boundingRectWithSize("aaa bbb ccc", c.size, c.options, attributes), c.rect)
        << static_cast<int>(c.options) << " " << c.size.description();
  }
  EXPECT_EQ(boundingRectWithSize("", {40, 20}, UsesLineFragmentOrigin, attributes), Rect());
}

TEST_F(StringDrawingTest, AttributedTextMeasuresItsTallestRunPerLine) {
  AttributedString text(u"ab cd", texttest::withFont(regular(10)));
  text.addAttribute(kFontAttributeName, regular(20), {3, 2});
  // "ab " at 10 pt and "cd" at 20 pt: one line 10 + 5 + 20 wide and 24 tall.
  EXPECT_EQ(
      boundingRectWithSize(text, {FLT_MAX, FLT_MAX}, StringDrawingOptions::UsesLineFragmentOrigin),
      (Rect{0, 0, 35, 24}));
  // At 20 the line breaks after "ab ": 12 + 24 tall.
  EXPECT_EQ(boundingRectWithSize(text, {20, FLT_MAX}, StringDrawingOptions::UsesLineFragmentOrigin),
            (Rect{0, 0, 20, 36}));
}

TEST_F(StringDrawingTest, DrawingPutsGlyphBoxesUnderTheRectangleTop) {
  const auto context = gfxtest::canvas(40, 30);
  // "ab" at 10 pt from (1.5, 3): baseline at y 11, boxes from y 4 to 11 and x 2-6, 7-11.
  const Size drawn = drawInRect(*context, "ab", {1.5f, 3, 36, 24}, regular(),
                                LineBreakMode::WordWrap, TextAlignment::Left, Color::rgba(0, 0, 1));
  EXPECT_EQ(drawn, (Size{10, 12}));
  EXPECT_EQ(gfxtest::probe(*context, 4, 7), gfxtest::kBlue);
  EXPECT_EQ(gfxtest::probe(*context, 9, 10), gfxtest::kBlue);
  EXPECT_EQ(gfxtest::probe(*context, 6, 7), gfxtest::kClear) << "the gap between the glyphs";
  EXPECT_EQ(gfxtest::probe(*context, 4, 2), gfxtest::kClear) << "above the glyph";
  EXPECT_EQ(gfxtest::probe(*context, 4, 12), gfxtest::kClear) << "below the baseline";

  // Centred in a 36-wide rectangle the line starts at 1.5 + 13.
  const auto centred = gfxtest::canvas(40, 30);
  drawInRect(*centred, "ab", {1.5f, 3, 36, 24}, regular(), LineBreakMode::WordWrap,
             TextAlignment::Center);
  EXPECT_EQ(gfxtest::probe(*centred, 4, 7), gfxtest::kClear);
  EXPECT_EQ(gfxtest::probe(*centred, 17, 7), gfxtest::kBlack);
}

}  // namespace
}  // namespace platform
