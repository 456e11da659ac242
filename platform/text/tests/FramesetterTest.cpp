#include "platform/text/Framesetter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "platform/gfx/tests/GfxTestSupport.h"
#include "platform/text/tests/TextTestSupport.h"

namespace platform {
namespace {

using texttest::regular;
using texttest::styleWith;
using texttest::text;

class FramesetterTest : public texttest::FakeEngineTest {};

std::vector<TextRange> lineRanges(const Frame& frame) {
  std::vector<TextRange> ranges;
  for (const Line& line : frame.lines()) ranges.push_back(line.stringRange());
  return ranges;
}

TEST_F(FramesetterTest, LinesBreakByTheParagraphsMode) {
  struct Case {
    std::u16string string;
    LineBreakMode mode;
    float width;
    std::vector<TextRange> lines;
  };
  // Every character is 5 wide.
  const Case cases[] = {
      {u"aaa bbb ccc", LineBreakMode::WordWrap, 40, {{0, 8}, {8, 3}}},
      {u"aaa bbb ccc", LineBreakMode::WordWrap, 35, {{0, 8}, {8, 3}}},
      {u"aaa bbb ccc", LineBreakMode::WordWrap, 34, {{0, 4}, {4, 4}, {8, 3}}},
      {u"aaa bbb ccc", LineBreakMode::WordWrap, 200, {{0, 11}}},
      // A word wider than the line breaks between characters.
      {u"abcdefghij kl", LineBreakMode::WordWrap, 22, {{0, 4}, {4, 4}, {8, 3}, {11, 2}}},
      {u"abcdefghij", LineBreakMode::CharWrap, 22, {{0, 4}, {4, 4}, {8, 2}}},
      // Even a line narrower than one character takes one.
      {u"abc", LineBreakMode::CharWrap, 3, {{0, 1}, {1, 1}, {2, 1}}},
      // Separators end paragraphs and belong to the line they end.
      {u"ab\ncd", LineBreakMode::WordWrap, 200, {{0, 3}, {3, 2}}},
      {u"ab\r\ncd\u2029e", LineBreakMode::WordWrap, 200, {{0, 4}, {4, 3}, {7, 1}}},
      {u"a\n\nb", LineBreakMode::WordWrap, 200, {{0, 2}, {2, 1}, {3, 1}}},
      {u"ab\n", LineBreakMode::WordWrap, 200, {{0, 3}}},
      // Clipping and the truncating modes keep each paragraph on one line.
      {u"aaa bbb ccc", LineBreakMode::Clip, 20, {{0, 11}}},
      {u"aaa bbb\nccc", LineBreakMode::TruncateTail, 20, {{0, 8}, {8, 3}}},
  };
  for (const Case& c : cases) {
    const Framesetter framesetter(text(c.string, styleWith(c.mode)));
    const Frame frame = framesetter.createFrame({0, 0}, {0, 0, c.width, 1000});
    EXPECT_EQ(lineRanges(frame), c.lines)
        << std::string(c.string.begin(), c.string.end()) << " at " << c.width;
  }
}

TEST_F(FramesetterTest, OriginsStackLinesFromTheTopInAnUpwardSpace) {
  const Framesetter framesetter(text(u"aaa bbb ccc", styleWith(LineBreakMode::WordWrap)));
  const Frame frame = framesetter.createFrame({0, 0}, {5, 7, 40, 100});
  // Baselines 8 and 20 below the top, measured up from the bottom.
  EXPECT_EQ(frame.lineOrigins(), (std::vector<Point>{{0, 92}, {0, 80}}));
  EXPECT_EQ(frame.visibleStringRange(), (TextRange{0, 11}));

  // Only whole lines fit: 12 + 12 > 20.
  const Frame short_ = framesetter.createFrame({0, 0}, {0, 0, 40, 20});
  EXPECT_EQ(lineRanges(short_), (std::vector<TextRange>{{0, 8}}));
  EXPECT_EQ(short_.visibleStringRange(), (TextRange{0, 8}));
  // A range with a length of 0 runs to the end.
  EXPECT_EQ(lineRanges(framesetter.createFrame({4, 0}, {0, 0, 40, 100})),
            (std::vector<TextRange>{{4, 7}}));
}

TEST_F(FramesetterTest, AlignmentAndLineHeightsPlaceOrigins) {
  struct Case {
    TextAlignment alignment;
    float minimumLineHeight;
    float maximumLineHeight;
    std::vector<Point> origins;
  };
  // "aaa bbb cc" in 40: "aaa bbb " (35 without its space) and "cc" (10).
  const Case cases[] = {
      {TextAlignment::Left, 0, 0, {{0, 92}, {0, 80}}},
      {TextAlignment::Natural, 0, 0, {{0, 92}, {0, 80}}},
      {TextAlignment::Right, 0, 0, {{5, 92}, {30, 80}}},
      {TextAlignment::Center, 0, 0, {{2.5f, 92}, {15, 80}}},
      // Extra height goes above the text: baselines at 20 - 4 and 20 + 16.
      {TextAlignment::Left, 20, 0, {{0, 84}, {0, 64}}},
      {TextAlignment::Left, 20, 20, {{0, 84}, {0, 64}}},
      // Lines 10 tall: baselines at 6 and 16.
      {TextAlignment::Left, 0, 10, {{0, 94}, {0, 84}}},
  };
  for (const Case& c : cases) {
    ParagraphStyle style = styleWith(LineBreakMode::WordWrap, c.alignment);
    style.minimumLineHeight = c.minimumLineHeight;
    style.maximumLineHeight = c.maximumLineHeight;
    const Frame frame = Framesetter(text(u"aaa bbb cc", style)).createFrame({}, {0, 0, 40, 100});
    EXPECT_EQ(frame.lineOrigins(), c.origins) << static_cast<int>(c.alignment) << " "
                                              << c.minimumLineHeight << " " << c.maximumLineHeight;
  }
}

TEST_F(FramesetterTest, JustifiedLinesStretchTheirSpacesButTheLastLine) {
  // "aa b cc dd" in 40: "aa b cc " (35 without the space) and "dd".
  const Frame frame =
      Framesetter(text(u"aa b cc dd", styleWith(LineBreakMode::WordWrap, TextAlignment::Justified)))
          .createFrame({}, {0, 0, 40, 100});
  ASSERT_EQ(frame.lines().size(), 2u);
  const Line& first = frame.lines()[0];
  // The 5 missing points go to the two inner spaces: 7.5 wide each.
  EXPECT_FLOAT_EQ(first.offsetForStringIndex(3), 17.5f);
  EXPECT_FLOAT_EQ(first.offsetForStringIndex(5), 30);
  EXPECT_FLOAT_EQ(first.typographicBounds().width - first.trailingWhitespaceWidth(), 40);
  EXPECT_FLOAT_EQ(frame.lines()[1].typographicBounds().width, 10);
}

TEST_F(FramesetterTest, TruncatingModesCutEachParagraphToTheWidth) {
  struct Case {
    LineBreakMode mode;
    // What the line shows, by the characters its glyphs stand for (U+2026 for the token).
    std::u16string shown;
  };
  // "abcdefghij" cut to 30: the 5-wide token leaves room for 5 characters.
  const Case cases[] = {
      {LineBreakMode::TruncateTail, u"abcde\u2026"},
      {LineBreakMode::TruncateHead, u"\u2026fghij"},
      {LineBreakMode::TruncateMiddle, u"ab\u2026hij"},
  };
  for (const Case& c : cases) {
    const Frame frame =
        Framesetter(text(u"abcdefghij", styleWith(c.mode))).createFrame({}, {0, 0, 30, 100});
    ASSERT_EQ(frame.lines().size(), 1u);
    const Line& line = frame.lines()[0];
    std::u16string shown;
    for (const GlyphRun& run : line.glyphRuns()) {
      for (const ShapedGlyph& glyph : run.glyphs())
        shown.push_back(static_cast<char16_t>(glyph.glyph));
    }
    EXPECT_EQ(shown, c.shown) << static_cast<int>(c.mode);
    EXPECT_EQ(line.stringRange(), (TextRange{0, 10}));
    EXPECT_FLOAT_EQ(line.typographicBounds().width, 30);
  }
}

TEST_F(FramesetterTest, SuggestedSizeCoversTheLinesThatFit) {
  const Framesetter framesetter(text(u"aaa bbb ccc  "));
  TextRange fit;
  EXPECT_EQ(framesetter.suggestFrameSize({}, {40, FLT_MAX}, &fit), (Size{35, 24}));
  EXPECT_EQ(fit, (TextRange{0, 13}));
  EXPECT_EQ(framesetter.suggestFrameSize({}, {40, 20}, &fit), (Size{35, 12}));
  EXPECT_EQ(fit, (TextRange{0, 8}));
  EXPECT_EQ(framesetter.suggestFrameSize({}, {FLT_MAX, FLT_MAX}), (Size{55, 12}));
  // Only the characters of the first line, as a line-limited measurement asks.
  EXPECT_EQ(framesetter.suggestFrameSize({0, 8}, {40, FLT_MAX}), (Size{35, 12}));
  EXPECT_EQ(Framesetter(AttributedString()).suggestFrameSize({}, {40, FLT_MAX}), (Size{0, 0}));
}

TEST_F(FramesetterTest, RunDelegatesAreBoxesThatRaiseTheirLine) {
  AttributedString string = text(u"ab\uFFFCcd");
  string.addAttribute(kRunDelegateAttributeName, std::make_shared<const RunDelegate>(20, 5, 30),
                      {2, 1});
  const Frame frame = Framesetter(string).createFrame({}, {0, 0, 200, 100});
  ASSERT_EQ(frame.lines().size(), 1u);
  const Line& line = frame.lines()[0];
  EXPECT_EQ(line.typographicBounds(), (TypographicBounds{50, 20, 5, 2}));
  // The line is 27 tall: its baseline 20 below the top.
  EXPECT_EQ(frame.lineOrigins()[0], (Point{0, 80}));
  ASSERT_EQ(line.glyphRuns().size(), 3u);
  const GlyphRun& box = line.glyphRuns()[1];
  EXPECT_NE(box.runDelegate(), nullptr);
  EXPECT_EQ(box.stringRange(), (TextRange{2, 1}));
  EXPECT_EQ(box.typographicBounds(), (TypographicBounds{30, 20, 5, 0}));
  EXPECT_EQ(box.position(), (Point{10, 0}));
  EXPECT_FLOAT_EQ(line.offsetForStringIndex(3), 40);
  EXPECT_EQ(line.stringIndexForPosition({30, 0}), 3);
  EXPECT_EQ(line.stringIndexForPosition({20, 0}), 2);

  // A box wider than the line still takes a line of its own.
  const Frame narrow = Framesetter(string).createFrame({}, {0, 0, 25, 100});
  EXPECT_EQ(lineRanges(narrow), (std::vector<TextRange>{{0, 2}, {2, 1}, {3, 2}}));
}

TEST_F(FramesetterTest, KernFollowsEveryCharacter) {
  AttributedString string = text(u"abc");
  string.addAttribute(kKernAttributeName, 1.5f, {0, 2});
  const Line line = Framesetter(string).createFrame({}, {0, 0, 200, 100}).lines()[0];
  EXPECT_FLOAT_EQ(line.typographicBounds().width, 18);
  EXPECT_FLOAT_EQ(line.offsetForStringIndex(2), 13);
}

TEST_F(FramesetterTest, FrameDrawsUprightInAFlippedViewSpace) {
  // As a label does: flip the view's space, then draw the frame laid out in its bounds.
  const auto context = gfxtest::canvas(40, 20);
  context->translateCTM(0, 20);
  context->scaleCTM(1, -1);
  AttributedString string = text(u"ab");
  string.addAttribute(kForegroundColorAttributeName, Color::rgba(1, 0, 0), {1, 1});
  Framesetter(string).createFrame({}, {0.5f, 0, 39.5f, 20}).draw(*context);
  // Baseline 8 below the top; boxes from y 1 to 8, x 1-5 and 6-10.
  EXPECT_EQ(gfxtest::probe(*context, 3, 2), gfxtest::kBlack);
  EXPECT_EQ(gfxtest::probe(*context, 8, 7), gfxtest::kRed);
  EXPECT_EQ(gfxtest::probe(*context, 3, 0), gfxtest::kClear);
  EXPECT_EQ(gfxtest::probe(*context, 3, 8), gfxtest::kClear);
}

}  // namespace
}  // namespace platform
