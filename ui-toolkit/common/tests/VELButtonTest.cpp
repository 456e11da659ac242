/*
 * Checks the look each button factory gives, along with the bounce curve's samples and two layout
 * constants. Expected fonts, colours and images come from the same shared resources the library
 * offers, so the button tests follow a change of artwork instead of pinning it. Tests that touch
 * the interface create a UiFixture first and keep it for their whole run; the curve test works on
 * plain numbers and needs none.
 */
#include "ui-toolkit/common/VELButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELAnimationCurves.h"
#include "ui-toolkit/common/VELLayoutConstants.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

using namespace platform;

namespace {

// Pins the curve's shape by its landmarks: 100 samples from 1.3, a lowest value of about 0.972 at
// index 30, and an end at exactly 1, so that the animated value finishes without a leftover
// offset.
TEST(VELAnimationCurvesTest, BounceStartsHighDipsOnceAndEndsAtOne) {
  const auto values = VELAnimationCurves::bounceAnimationCurveValues();
  ASSERT_EQ(values.size(), 100u);
  EXPECT_FLOAT_EQ(static_cast<float>(values.front()), 1.3f);
  EXPECT_EQ(values.back(), 1.0);
  const auto lowest = std::min_element(values.begin(), values.end());
  EXPECT_EQ(lowest - values.begin(), 30);
  EXPECT_NEAR(*lowest, 0.972, 0.001);
}

TEST(VELButtonTest, ActionButtonCentresOneLineOfTitleIn44Points) {
  veltest::UiFixture ui;
  const auto button = VELButton::actionButton();
  const Font font = VELResources::sharedInstance()->actionButtonFont();
  EXPECT_EQ(button->titleLabel()->font(), font);
  // Bold 14 under the fake engine is 16.8 points a line: 27.2 points share top and bottom.
  ASSERT_FLOAT_EQ(font.metrics().lineHeight(), 16.8f);
  // Half of 27.2 is 13.6, which is not a whole number: the top takes 13 and the bottom 14.
  EXPECT_EQ(button->contentEdgeInsets(), EdgeInsets(13, 10, 14, 10));
  EXPECT_TRUE(button->isExclusiveTouch());
  EXPECT_EQ(button->buttonType(), ButtonType::Custom);
  EXPECT_EQ(button->metadata().name(), "VELButton");
}

TEST(VELButtonTest, FactoriesDressTheButtonInTheirLook) {
  veltest::UiFixture ui;
  const auto resources = VELResources::sharedInstance();
  // An empty titleColor means the colour is not checked for that case, whereas a null background
  // is checked: the button must then have no image in either state.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<VELButton>()> make;
    VELResources::StateImageMethod background;  // null: none
    std::optional<Color> titleColor;
    bool shadowedTitle;
  };
  const std::vector<Case> cases{
      {"action", &VELButton::actionButton, nullptr, std::nullopt, false},
      {"shadowed", &VELButton::actionButtonWithShadowedTitle, nullptr, std::nullopt, true},
      {"primary", &VELButton::primaryActionButton, &VELResources::blueButtonBackgroundImageForState,
       std::nullopt, true},
      {"normal", &VELButton::normalActionButton, &VELResources::lightButtonBackgroundImageForState,
       resources->actionColor(), false},
      {"cancel", &VELButton::cancelActionButton, &VELResources::lightButtonBackgroundImageForState,
       resources->lightTextColor(), false},
      {"destructive", &VELButton::destructiveActionButton,
       &VELResources::redButtonBackgroundImageForState, std::nullopt, true},
      {"dark", &VELButton::darkNormalActionButton, &VELResources::darkButtonBackgroundImageForState,
       std::nullopt, true},
  };
  for (const auto& c : cases) {
    // Names the case in failure messages, as the cases share the same assertions.
    SCOPED_TRACE(c.name);
    const auto button = c.make();
    for (const std::uint32_t state : {ControlStateNormal, ControlStateHighlighted}) {
      const auto image = button->backgroundImageForState(state);
      if (!c.background) {
        EXPECT_EQ(image, nullptr);
        continue;
      }
      // Calls the case's resource method through its member pointer, for the same state as the
      // button's image.
      const auto expected = (*resources.*c.background)(state);
      ASSERT_NE(image, nullptr);
      // Lookups load a new image on every call, so pointers would differ; the centre pixel stands
      // for the picture and stays clear of borders and corners.
      EXPECT_EQ(image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2),
                expected->pixelAt(expected->pixelWidth() / 2, expected->pixelHeight() / 2));
    }
    if (c.titleColor) {
      EXPECT_EQ(button->titleColorForState(ControlStateNormal), c.titleColor);
    }
    if (c.shadowedTitle) {
      EXPECT_EQ(button->titleShadowColorForState(ControlStateNormal),
                Color::black().withAlpha(0.4f));
      EXPECT_EQ(button->titleLabel()->shadowOffset(), Size(0, 1));
    } else {
      EXPECT_EQ(button->titleShadowColorForState(ControlStateNormal), std::nullopt);
    }
  }
  // The highlighted look differs from the normal one.
  const auto primary = VELButton::primaryActionButton();
  // The loop above would also pass if the resources gave one picture for both states, so this
  // compares the two states with each other.
  const auto normal = primary->backgroundImageForState(ControlStateNormal);
  const auto highlighted = primary->backgroundImageForState(ControlStateHighlighted);
  EXPECT_NE(normal->pixelAt(normal->pixelWidth() / 2, normal->pixelHeight() / 2),
            highlighted->pixelAt(highlighted->pixelWidth() / 2, highlighted->pixelHeight() / 2));
}

TEST(VELLayoutConstantsTest, HeaderButtonAndStatusBarOffset) {
  veltest::UiFixture ui;
  EXPECT_EQ(VELHeaderButtonHeight(), 80);
  EXPECT_EQ(VELStatusBarOffset(), 20);
}

}  // namespace
