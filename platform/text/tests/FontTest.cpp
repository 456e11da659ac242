/*
 * Checks that font names map to faces, that faces differ in their installed file and weight, and
 * that a font takes its metrics from the shared engine.
 */
#include "platform/text/Font.h"

#include <gtest/gtest.h>

#include "platform/text/tests/TextTestSupport.h"

namespace platform {
namespace {

using texttest::FakeEngineTest;

TEST(FontTest, TheDesignsNamesMapToTheirFaces) {
  struct Case {
    const char* name;
    std::optional<FontFace> face;
  };
  const Case cases[] = {
      {"HelveticaNeue", FontFace::Regular},
      {"Helvetica Neue", FontFace::Regular},
      {"HelveticaNeue-Light", FontFace::Light},
      {"HelveticaNeue-Medium", FontFace::Medium},
      {"HelveticaNeue-Bold", FontFace::Bold},
      {"HelveticaNeue-UltraLight", std::nullopt},
      {"Helvetica", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Font> font = Font::withName(c.name, 17);
    // An unknown name gives no font instead of a substitute, which compares as nullopt here.
    // "Helvetica" shows that the beginning of a known name is not enough.
    EXPECT_EQ(font ? std::optional(font->face()) : std::nullopt, c.face) << c.name;
  }
  const Font light = *Font::withName("HelveticaNeue-Light", 17);
  EXPECT_EQ(light.fontName(), "HelveticaNeue-Light");
  EXPECT_EQ(light.familyName(), "Helvetica Neue");
  EXPECT_EQ(light.withSize(9), *Font::withName("HelveticaNeue-Light", 9));
  EXPECT_EQ(Font::systemFont(12), *Font::withName("HelveticaNeue", 12));
  EXPECT_EQ(Font::boldSystemFont(12).face(), FontFace::Bold);
  EXPECT_EQ(light.description(), "HelveticaNeue-Light 17pt");
}

TEST(FontTest, EveryFaceHasItsOwnPinnedFile) {
  const FontFace faces[] = {FontFace::Regular, FontFace::Light, FontFace::Medium, FontFace::Bold};
  // Two faces with the same file would draw the same shapes, so each pair of different faces is
  // compared.
  for (FontFace a : faces) {
    for (FontFace b : faces) {
      if (a == b) continue;
      EXPECT_NE(installedFace(a).fileName, installedFace(b).fileName);
      EXPECT_NE(installedFace(a).weight, installedFace(b).weight);
    }
  }
}

TEST_F(FakeEngineTest, MetricsComeFromTheSharedEngine) {
  const Font font = Font::systemFont(20);
  EXPECT_FLOAT_EQ(font.ascender(), 16);
  // The descender is negative because it lies below the baseline. The line height adds its size to
  // the rest: 16 + 4 + 4 = 24.
  EXPECT_FLOAT_EQ(font.descender(), -4);
  EXPECT_FLOAT_EQ(font.leading(), 4);
  EXPECT_FLOAT_EQ(font.lineHeight(), 24);
  // The ratio is the character width per point of font size: bold at 10 points makes each
  // character 6 wide.
  EXPECT_FLOAT_EQ(FakeTextEngine::advanceRatio(FontFace::Bold), 0.6f);
}

}  // namespace
}  // namespace platform
