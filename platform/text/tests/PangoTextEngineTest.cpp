/*
 * Runs the text classes on Pango and the installed fonts instead of the fake engine with its fixed
 * widths. Sizes depend on the font files, so many checks compare relations, such as wider, about
 * double or inside the frame, while string indexes are checked exactly. The tests go from font
 * lookup and metrics through shaping and lines to a frame drawn on a canvas, whose pixels are then
 * counted.
 */
#include "platform/text/PangoTextEngine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/gfx/tests/GfxTestSupport.h"
#include "platform/text/Framesetter.h"
#include "platform/text/StringDrawing.h"
#include "platform/text/tests/TextTestSupport.h"

namespace platform {
namespace {

// Each test gets a new engine, kept in engine_ so that a test can also ask it which file a font
// uses.
class PangoTextEngineTest : public ::testing::Test {
 protected:
  std::shared_ptr<PangoTextEngine> engine_ = PangoTextEngine::create();
  // Must stay below engine_: members are initialised in the order of declaration, and this one is
  // built from engine_.
  ScopedTextEngine scoped_{engine_};
};

TEST_F(PangoTextEngineTest, EveryDesignFaceLoadsItsOwnPinnedFile) {
  // A set drops duplicates, so four entries at the end mean four different files.
  std::set<std::string> files;
  for (FontFace face : {FontFace::Regular, FontFace::Light, FontFace::Medium, FontFace::Bold}) {
    const Font font = *Font::withName(fontNameOfFace(face), 17);
    const std::filesystem::path file = engine_->fontFile(font);
    EXPECT_EQ(file.filename(), installedFace(face).fileName) << font.description();
    files.insert(file);
  }
  EXPECT_EQ(files.size(), 4u) << "a missing weight would fall back to another face";

  // Heavier faces are wider: the same word grows from light to bold.
  float previous = 0;
  for (const char* name :
       {"HelveticaNeue-Light", "HelveticaNeue", "HelveticaNeue-Medium", "HelveticaNeue-Bold"}) {
    // The text and the size of 40 are the same for each name, so only the face can change the
    // width.
    const float width = Line::create(texttest::text(u"Kestrelbox", *Font::withName(name, 40)))
                            .typographicBounds()
                            .width;
    EXPECT_GT(width, previous) << name;
    previous = width;
  }
}

TEST_F(PangoTextEngineTest, MetricsAreThoseOfTheInstalledFaceAtThePointSize) {
  const FontMetrics small = Font::systemFont(10).metrics();
  const FontMetrics large = Font::systemFont(20).metrics();
  // The bounds are loose because the exact ascender comes from the font file.
  EXPECT_GT(small.ascender, 7);
  EXPECT_LT(small.ascender, 12);
  EXPECT_LT(small.descender, 0);
  EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 0.1);
  // The measured height is a whole number, so the line height is rounded up before the two are
  // compared.
  EXPECT_NEAR(sizeWithFont("Kestrel", Font::systemFont(20)).height, std::ceil(large.lineHeight()),
              0.01);
}

TEST_F(PangoTextEngineTest, ClustersAndRangesCountUtf16Units) {
  // Outside the Basic Multilingual Plane (two code units each), and a combining accent.
  const AttributedString string = texttest::text(u"a\U0001D400e\u0301\U0001F600b");
  // The characters start at 0 (a), 1 (U+1D400), 3 (e with its accent), 5 (the emoji) and 7 (b),
  // and the text ends at 8.
  const Line line = Line::create(string);
  std::set<std::int32_t> clusters;
  std::int32_t covered = 0;
  for (const GlyphRun& run : line.glyphRuns()) {
    // A run's range counts code units, not glyphs, so the sum must reach 8 although there are
    // fewer characters.
    covered += run.stringRange().length;
    for (const ShapedGlyph& glyph : run.glyphs()) clusters.insert(glyph.cluster);
  }
  EXPECT_EQ(covered, string.length());
  // Indexes 2 and 6 are second halves of surrogate pairs, and 4 is the accent, which belongs to
  // the cluster at 3. None of them may start a cluster.
  EXPECT_EQ(clusters, (std::set<std::int32_t>{0, 1, 3, 5, 7}));
  // A NUL does not end the text.
  EXPECT_EQ(Line::create(texttest::text(std::u16string(u"a\0b", 3)))
                .glyphRuns()
                .back()
                .stringRange()
                .max(),
            3);

  // Starts below 0 so that the first offset, 0, also counts as an increase.
  float previous = -1;
  for (std::int32_t index : {0, 1, 3, 5, 7, 8}) {
    const float offset = line.offsetForStringIndex(index);
    EXPECT_GT(offset, previous) << index;
    // The small step to the right keeps rounding from placing the point in the cluster before,
    // while the nearest edge is still the one at this index.
    EXPECT_EQ(line.stringIndexForPosition({offset + 0.01f, 0}), index);
    previous = offset;
  }
}

TEST_F(PangoTextEngineTest, RightToLeftTextRunsBackwardsAndAlignsRight) {
  // Hebrew: its first character's leading edge is the line's right end.
  const Frame frame =
      Framesetter(texttest::text(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"))
          .createFrame({}, {0, 0, 200, 100});
  ASSERT_EQ(frame.lines().size(), 1u);
  const Line& line = frame.lines()[0];
  EXPECT_TRUE(line.glyphRuns().front().isRightToLeft());
  const float width = line.typographicBounds().width;
  EXPECT_NEAR(line.offsetForStringIndex(0), width, 0.01);
  EXPECT_LT(line.offsetForStringIndex(1), line.offsetForStringIndex(0));
  // A point past the right end maps to the start of the text, and one past the left end to its
  // end, index 9 (two words of four letters and a space).
  EXPECT_EQ(line.stringIndexForPosition({width + 5, 0}), 0);
  EXPECT_EQ(line.stringIndexForPosition({-5, 0}), 9);
  // Natural alignment of a right-to-left paragraph is flush right.
  EXPECT_NEAR(frame.lineOrigins()[0].x + width, 200, 0.01);

  // An override turns Latin letters right to left; a run delegate is a box of its width.
  AttributedString string = texttest::text(u"abc\uFFFC");
  string.addAttribute(kWritingDirectionAttributeName,
                      std::vector<WritingDirection>{WritingDirection::RightToLeftOverride}, {0, 3});
  string.addAttribute(kRunDelegateAttributeName, std::make_shared<const RunDelegate>(12, 3, 30),
                      {3, 1});
  const Line mixed = Line::create(string);
  ASSERT_EQ(mixed.glyphRuns().size(), 2u);
  const GlyphRun& overridden = mixed.glyphRuns()[0];
  EXPECT_TRUE(overridden.isRightToLeft());
  ASSERT_EQ(overridden.glyphCount(), 3);
  // Glyphs are stored from left to right, so the reversed "abc" begins with the glyph of "c"
  // (index 2) and ends with that of "a" (index 0).
  EXPECT_EQ(overridden.glyphs().front().cluster, 2);
  EXPECT_EQ(overridden.glyphs().back().cluster, 0);
  const GlyphRun& box = mixed.glyphRuns()[1];
  // The bounds list width, ascent, descent and leading, so the delegate's 12, 3, 30 come back as
  // 30, 12, 3 with no leading.
  EXPECT_EQ(box.typographicBounds(), (TypographicBounds{30, 12, 3, 0}));
  // The box has a glyph that holds its place in the line but paints nothing.
  EXPECT_FALSE(box.glyphs().front().drawn);
}

TEST_F(PangoTextEngineTest, LaysOutAndDrawsAMixedScriptParagraph) {
  // Latin, Greek, Cyrillic, then Arabic and Hebrew running right to left, in one paragraph.
  AttributedString string = texttest::text(
      u"Kestrelbox \u03A9\u03BC\u03AD\u03B3\u03B1 \u041F\u0440\u0438\u0432\u0435\u0442 "
      u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
      u"\u05E9\u05DC\u05D5\u05DD end",
      Font::systemFont(16));
  // The range is exactly the ten letters of "Kestrelbox"; the pixel counts below tell this word
  // from the black rest.
  string.addAttribute(kForegroundColorAttributeName, Color::rgba(0, 0, 1), {0, 10});
  const Framesetter framesetter(string);
  const Size size = framesetter.suggestFrameSize({}, {150, FLT_MAX});
  // The height is rounded up because a frame keeps only whole lines: a fraction too little would
  // drop the last one.
  const Frame frame = framesetter.createFrame({}, {0, 0, 150, std::ceil(size.height)});

  ASSERT_GE(frame.lines().size(), 2u);
  EXPECT_EQ(frame.visibleStringRange(), (TextRange{0, string.length()}));
  bool rightToLeft = false;
  for (const Line& line : frame.lines()) {
    // Spaces at a line's end may hang over the frame's width, so they are subtracted first. The
    // extra 0.01 allows for rounding.
    EXPECT_LE(line.typographicBounds().width - line.trailingWhitespaceWidth(), 150.01f);
    for (const GlyphRun& run : line.glyphRuns()) {
      rightToLeft |= run.isRightToLeft();
      for (const ShapedGlyph& glyph : run.glyphs()) {
        // Pango sets this bit in the glyph number when no font has the character.
        EXPECT_EQ(glyph.glyph & 0x10000000u, 0u) << "a character without a glyph";
      }
    }
  }
  EXPECT_TRUE(rightToLeft);

  // Drawn as a view draws it: on white, in a flipped space, at scale 2.
  const float height = std::ceil(size.height);
  // The canvas is 10 points wider than the frame, which leaves room for ink that runs over the
  // right edge to show up.
  const auto context = gfxtest::canvas(160, height, 2, true);
  context->setFillColor(Color::white(1));
  context->fillRect({0, 0, 160, height});
  // The frame counts y upwards from its bottom. Moving the origin down by the height and then
  // flipping y makes the text stand upright.
  context->translateCTM(0, height);
  context->scaleCTM(1, -1);
  frame.draw(*context);
  const auto image = context->makeImage();
  int blue = 0;
  int dark = 0;
  std::vector<int> inkPerLine(frame.lines().size());
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      const Image::Pixel p = image->pixelAt(x, y);
      // Blue ink has little red and much blue, and black ink is low in all three. Pale pixels at
      // glyph edges meet neither test.
      if (p.blue > 200 && p.red < 100) ++blue;
      if (p.red < 100 && p.green < 100 && p.blue < 100) ++dark;
      if (p.red < 160) {
        // At scale 2 the limit is pixel 302, or 151 points: the frame's 150 and one more for soft
        // edges.
        EXPECT_LT(x, 2 * 151) << "ink right of the frame at " << x << ", " << y;
        // Each line's ink lies within its box (origins count up from the bottom).
        for (std::size_t i = 0; i < frame.lines().size(); ++i) {
          const float baseline = height - frame.lineOrigins()[i].y;
          const TypographicBounds bounds = frame.lines()[i].typographicBounds();
          // Halving y turns pixels into points, the unit of the baseline and bounds. Lines whose
          // boxes overlap can both count the same pixel.
          if (y / 2.0f >= baseline - bounds.ascent && y / 2.0f <= baseline + bounds.descent) {
            ++inkPerLine[i];
          }
        }
      }
    }
  }
  EXPECT_GT(blue, 100) << "the blue Latin word";
  EXPECT_GT(dark, 100) << "the black rest";
  // Checked for each line, since the totals above could pass even if one line were not drawn.
  for (std::size_t i = 0; i < inkPerLine.size(); ++i) EXPECT_GT(inkPerLine[i], 50) << "line " << i;
}

}  // namespace
}  // namespace platform
