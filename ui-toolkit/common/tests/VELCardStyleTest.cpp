/*
 * Exercises a card style's cell backgrounds: the numeric keys and tags worked out from a row's
 * flags, the images drawn and cached under those keys, and the reset on a theme change. A new
 * style and UI fixture are built for each test. Image tests draw through imageForFirst, then
 * compare the returned pointers or sample pixels, with positions given in points.
 */
#include "ui-toolkit/common/VELCardStyle.h"

#include <gtest/gtest.h>

#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

namespace {

using platform::Color;
using platform::Image;

// At the phone's @2x: pixel coordinates are twice the points.
Image::Pixel at(const Image& image, float x, float y) {
  // The cast drops the fraction after doubling, so y 43.5 reads pixel row 87 and y 42.5 row 85.
  return image.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
}

constexpr Image::Pixel kRed{255, 0, 0, 255};

class VELCardStyleTest : public ::testing::Test {
 protected:
  veltest::UiFixture ui;
  VELCardStyle style;
};

TEST_F(VELCardStyleTest, InsetFlagExtendsKeysAndTags) {
  // The inset flag moves the two numbers in opposite ways. The key gains 16 while the inset is on,
  // 25 against 9, but the tag gains 16 once it is off, 22 against 6.
  EXPECT_EQ(style.cacheKeyForFirst(true, false, false, true), 1 | 8 | 16);
  EXPECT_EQ(style.backgroundTagForFirst(true, false, true), 6);
  EXPECT_EQ(style.backgroundTagForFirst(false, true, false), 13);

  style.setShouldInsetCellDividers(false);
  EXPECT_EQ(style.cacheKeyForFirst(true, false, false, true), 1 | 8);
  EXPECT_EQ(style.backgroundTagForFirst(true, false, true), 6 + 16);
  EXPECT_EQ(style.backgroundTagForFirst(false, true, false), 13 + 16);
}

TEST_F(VELCardStyleTest, SwitchingTheInsetDrawsASecondImage) {
  const auto inset = style.imageForFirst(false, false, false);
  style.setShouldInsetCellDividers(false);
  const auto full = style.imageForFirst(false, false, false);
  EXPECT_NE(inset, full);
  EXPECT_EQ(style.cachedImageCount(), 2u);
  style.setShouldInsetCellDividers(true);
  // Pointer equality matters here: both images stay cached side by side, so switching back must
  // not draw again.
  EXPECT_EQ(style.imageForFirst(false, false, false), inset);
}

// A middle row's panel runs from x 1 to 43 (shadow 1); the divider is stroked at y 43.5, from
// x 1.5 to 42.5, inset by the phone's card padding of 15 unless told otherwise.
TEST_F(VELCardStyleTest, DividerInsetByCardPadding) {
  style.setDividerColor(Color::rgba(1, 0, 0, 1));
  const auto inset = style.imageForFirst(false, false, false);
  // Inset by 15 at both ends, the line runs from 16.5 to 27.5, so x 22 is on it while 10 and 34
  // are off.
  EXPECT_EQ(at(*inset, 22, 43.5f), kRed);
  EXPECT_NE(at(*inset, 10, 43.5f), kRed);
  EXPECT_NE(at(*inset, 34, 43.5f), kRed);

  style.setShouldInsetCellDividers(false);
  const auto full = style.imageForFirst(false, false, false);
  EXPECT_EQ(at(*full, 2, 43.5f), kRed);
  EXPECT_EQ(at(*full, 22, 43.5f), kRed);
  EXPECT_EQ(at(*full, 42, 43.5f), kRed);
  EXPECT_NE(at(*full, 22, 42.5f), kRed);
}

TEST_F(VELCardStyleTest, DarkThemeRecoloursOnlyOnChange) {
  const auto resources = VELResources::sharedInstance();
  EXPECT_EQ(style.highlightedInnerGradientColors(), resources->gradientColorsForHighlight());
  EXPECT_EQ(style.borderRadius(), 1.5f);
  EXPECT_EQ(VELCardStyle::shadowAndBorderWidth(style), 2);

  style.imageForFirst(true, true, false);
  style.setUsesDarkTheme(false);
  EXPECT_EQ(style.cachedImageCount(), 1u) << "same theme keeps the cache";

  style.setUsesDarkTheme(true);
  // Cached images carry the old theme's colours, so a real change has to empty the cache.
  EXPECT_EQ(style.cachedImageCount(), 0u);
  EXPECT_EQ(style.innerBackgroundColor(), Color::white(0));
  EXPECT_EQ(style.highlightedInnerGradientColors(), resources->gradientColorsForDarkHighlight());
}

}  // namespace
