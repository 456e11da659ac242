/*
 * Checks the app's shared sizes, fonts, colours and primary button against fixed expected values.
 * The legacy header height is set by a free function and outlasts the test that sets it, so that
 * test ends by setting a modern version. Sizes and fonts are read while a phone or pad environment
 * is alive, because they depend on the device idiom. The button test unwraps the nested views,
 * then taps the button in a window.
 */
#include "App/Classes/UI/AppStyle.h"

#include <gtest/gtest.h>

#include <string>

#include "App/Classes/UI/CenteringView.h"
#include "App/Classes/UI/PaddingView.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/common/VELButton.h"

using platform::PlatformProfile;

namespace {

TEST(AppStyleTest, LegacyHeaderHeightComparesVersionsNumerically) {
  const struct {
    std::string version;
    float height;
  } cases[] = {{"6.1.3", 20}, {"7.0", 0}, {"7", 0}, {"10.0", 0}, {"6.9.9", 20}};
  // Compared as text, "10.0" would sort before "7.0" and wrongly get 20. Compared as numbers, 10
  // is past 7 and gets 0.
  for (const auto& c : cases) {
    AppSetLegacyHeaderHeightForSystemVersion(c.version);
    EXPECT_EQ(AppLegacyHeaderHeight(), c.height) << c.version;
    EXPECT_EQ(AppStatusBarOffset(), c.height) << c.version;
  }
  // Without this, the 20 from the last case, "6.9.9", would still apply to later tests in the same
  // process.
  AppSetLegacyHeaderHeightForSystemVersion("17.0");
}

TEST(AppStyleTest, SizesAndFontsFollowTheIdiom) {
  {
    // The inner block ends the phone environment before the pad one is created, so the two never
    // overlap.
    kbtest::UiTestEnvironment phone(PlatformProfile::phone());
    EXPECT_EQ(AppVerticalSpacing(), 20);
    EXPECT_EQ(AppMaxContentWidth(), 296);
    EXPECT_EQ(AppNarrowContentWidth(), 296);
    EXPECT_EQ(AppTitleFont().pointSize(), 24);
    EXPECT_EQ(AppBodyFont().pointSize(), 19);
  }
  kbtest::UiTestEnvironment pad(PlatformProfile::pad());
  EXPECT_EQ(AppVerticalSpacing(), 45);
  EXPECT_EQ(AppMaxContentWidth(), 510);
  EXPECT_EQ(AppNarrowContentWidth(), 373);
  EXPECT_EQ(AppTitleFont().pointSize(), 37);
  EXPECT_EQ(AppTitleFont().fontName(), "HelveticaNeue-Light");
  EXPECT_EQ(AppBodyFont().pointSize(), 22);
  EXPECT_EQ(AppTextFont().fontName(), "HelveticaNeue");
  EXPECT_EQ(AppSystemTextFont(), platform::Font::systemFont(17));
}

TEST(AppStyleTest, ThreeNamesGiveTheSameBlue) {
  const auto blue = platform::Color::rgba(0.298f, 0.553f, 0.976f);
  EXPECT_EQ(AppAccentColor(), blue);
  EXPECT_EQ(AppShadedCellColor(), blue);
  EXPECT_EQ(AppBannerColor(), blue);
  EXPECT_EQ(AppBodyTextColor(), platform::Color::white(0.4f));
}

TEST(AppStyleTest, PrimaryButtonViewIsAPaddedCentredButtonThatActsOnTap) {
  kbtest::UiWindowTestEnvironment ui;
  int taps = 0;
  const auto view = AppPrimaryButtonView("Next", [&](platform::Control&) { ++taps; });
  const auto padding = std::dynamic_pointer_cast<PaddingView>(view);
  ASSERT_NE(padding, nullptr);
  EXPECT_EQ(padding->padding(), (platform::EdgeInsets{0, 8, 0, 8}));
  const auto centering = std::dynamic_pointer_cast<CenteringView>(padding->view());
  ASSERT_NE(centering, nullptr);
  const auto button = std::dynamic_pointer_cast<VELButton>(centering->view());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->titleForState(platform::ControlStateNormal), "Next");
  // The extra 16 is the left and right padding, 8 + 8, so the centring layer may add no width of
  // its own.
  EXPECT_EQ(view->frame().size.width, button->frame().size.width + 16);

  view->setFrame({0, 100, 320, view->frame().size.height});
  ui.window->addSubview(view);
  platform::UiDriver driver;
  // Widening the view to 320 moves the centred button, so layout must run before the tap is aimed
  // at it.
  view->layoutIfNeeded();
  driver.tap(*button);
  EXPECT_EQ(taps, 1);
}

}  // namespace
