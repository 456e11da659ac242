#include "App/Classes/UI/DeviceScreenExampleView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "App/Classes/UI/AppStyle.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// The picture "tv_screen" is 280 x 172 points.
constexpr Size kPicture{280, 172};

TEST(DeviceScreenExampleViewTest, CodeSitsRightAlignedTenPercentInAndFortyPercentDown) {
  kbtest::UiTestEnvironment ui;
  const auto view = View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeCode,
                                                        std::string("A7X4"));
  EXPECT_EQ(view->frame(), (Rect{{0, 0}, kPicture}));
  EXPECT_EQ(view->sizeThatFits({10, 10}), kPicture);
  ASSERT_NE(view->codeLabel(), nullptr);
  EXPECT_EQ(view->loadingImageView(), nullptr);
  EXPECT_EQ(view->codeLabel()->text(), "A7X4");
  EXPECT_EQ(view->codeLabel()->font().pointSize(), 55);
  EXPECT_EQ(view->codeLabel()->textColor(), AppAccentColor());

  view->setNeedsLayout();
  view->layoutIfNeeded();
  const Rect code = view->codeLabel()->frame();
  EXPECT_EQ(code.maxX(), 280 - 28);
  EXPECT_EQ(code.minY(), std::round(172 * 0.4f));
}

TEST(DeviceScreenExampleViewTest, LoadingIndicatorInTheMiddleOfTheUpperSevenEighths) {
  kbtest::UiTestEnvironment ui;
  const auto view =
      View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeLoadingIndicator);
  ASSERT_NE(view->loadingImageView(), nullptr);
  EXPECT_EQ(view->codeLabel(), nullptr);
  view->setNeedsLayout();
  view->layoutIfNeeded();
  EXPECT_EQ(view->loadingImageView()->center(), (platform::Point{140, 75}));
  EXPECT_EQ(view->backgroundImageView()->frame(), view->bounds());

  const auto bare = View::make<DeviceScreenExampleView>({}, 7);
  EXPECT_EQ(bare->backgroundImageView()->subviews().size(), 0u);
}

TEST(DeviceScreenExampleViewTest, TheCodeIsLargerOnATablet) {
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::pad());
  const auto view = View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeCode,
                                                        std::string("A7X4"));
  EXPECT_EQ(view->codeLabel()->font().pointSize(), 100);
}

using DeviceScreenExampleViewDeathTest = ::testing::Test;

TEST_F(DeviceScreenExampleViewDeathTest, TheCodeTypeWithoutACodeIsAProgrammingError) {
  kbtest::UiTestEnvironment ui;
  EXPECT_DEATH(View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeCode),
               "The code must be provided for this type");
}

}  // namespace
