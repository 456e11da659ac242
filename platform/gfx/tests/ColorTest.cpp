/*
 * Checks how a colour reports its form and components, how equality treats them, and that
 * out-of-range values survive until drawing.
 */
#include "platform/gfx/Color.h"

#include <gtest/gtest.h>

#include "platform/gfx/tests/GfxTestSupport.h"

namespace platform {
namespace {

TEST(ColorTest, ComponentFormsAndGreyTest) {
  const Color rgb = Color::rgba(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(rgb.form(), Color::Form::Rgba);
  EXPECT_EQ(rgb.rgbaComponents(), (Color::Rgba{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(rgb.whiteComponents(), std::nullopt);

  const Color grey = Color::white(0.9f, 0.5f);
  EXPECT_EQ(grey.form(), Color::Form::White);
  EXPECT_EQ(grey.whiteComponents(), (Color::WhiteAlpha{0.9f, 0.5f}));
  // Grey converts to equal red, green and blue, whereas the RGB colour above has no white form to
  // convert back to, even for equal components.
  EXPECT_EQ(grey.rgbaComponents(), (Color::Rgba{0.9f, 0.9f, 0.9f, 0.5f}));

  // A pattern has no single colour, so both component queries are empty, yet it still carries an
  // alpha.
  const Color pattern = Color::pattern(gfxtest::imageOfPixels(1, 1, {gfxtest::kRed}));
  EXPECT_EQ(pattern.form(), Color::Form::Pattern);
  EXPECT_EQ(pattern.rgbaComponents(), std::nullopt);
  EXPECT_EQ(pattern.whiteComponents(), std::nullopt);
  EXPECT_EQ(pattern.alpha(), 1);
}

TEST(ColorTest, WithAlphaKeepsTheFormAndComponentsAreNotClamped) {
  EXPECT_EQ(Color::white(0.3f).withAlpha(0.25f), Color::white(0.3f, 0.25f));
  EXPECT_EQ(Color::rgba(1, 0, 0).withAlpha(0), Color::rgba(1, 0, 0, 0));
  // Extrapolated colours keep their values; only drawing clamps them.
  EXPECT_EQ(Color::rgba(1.1f, -0.1f, 0.5f).rgbaComponents()->red, 1.1f);
  // The form takes part in equality: these two look alike but are different colours.
  EXPECT_NE(Color::white(1), Color::rgba(1, 1, 1));
  EXPECT_EQ(Color(), Color::black());
}

TEST(ColorTest, DrawingClampsOutOfRangeComponents) {
  auto context = gfxtest::canvas(1, 1);
  // Clamps to 1, 0, 0, 1, which is exactly opaque red.
  context->setFillColor(Color::rgba(1.5f, -0.5f, 0, 2));
  context->fillRect({0, 0, 1, 1});
  EXPECT_EQ(gfxtest::probe(*context, 0, 0), gfxtest::kRed);
}

}  // namespace
}  // namespace platform
