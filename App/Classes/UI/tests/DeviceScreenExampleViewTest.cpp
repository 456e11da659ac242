/*
 * Builds the example picture with a code, with a loading indicator and with a type that is
 * neither, and checks what lies on it and where. The first tests compare against fixed positions;
 * a later one finds the TV's screen from the picture's own pixels and requires the code or the
 * indicator to lie inside it on phone and tablet, upright and in landscape. A UI environment has
 * to exist before the view is made, and layout is forced before the frame of a label or an
 * indicator is read.
 */
#include "App/Classes/UI/DeviceScreenExampleView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "App/Classes/UI/AppStyle.h"
#include "platform/text/PangoTextEngine.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::PlatformProfile;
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
  // The empty frame passed in gives way to the picture's size before any layout, and sizeThatFits
  // answers with that size even when offered only 10 x 10.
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
  // Ten percent of 280 is 28, so the label's right edge is at 252.
  EXPECT_EQ(code.maxX(), 280 - 28);
  // 172 * 0.4 is 68.8, which rounds to 69.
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
  // Half of 280 is 140. Seven eighths of 172 is 150.5, whose half, 75.25, lands on the whole point
  // 75.
  EXPECT_EQ(view->loadingImageView()->center(), (platform::Point{140, 75}));
  EXPECT_EQ(view->backgroundImageView()->frame(), view->bounds());

  // A type that is neither of the two is accepted and puts nothing on the picture.
  const auto bare = View::make<DeviceScreenExampleView>({}, 7);
  EXPECT_EQ(bare->backgroundImageView()->subviews().size(), 0u);
}

TEST(DeviceScreenExampleViewTest, TheCodeIsLargerOnATablet) {
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::pad());
  const auto view = View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeCode,
                                                        std::string("A7X4"));
  // The same code has 55 points in the first test's default environment.
  EXPECT_EQ(view->codeLabel()->font().pointSize(), 100);
}

// The TV's screen in the picture: the run of pixels of the colour at the picture's middle along
// its middle row and column, in points.
Rect screenAreaOf(const platform::Image& picture) {
  const int width = picture.pixelWidth();
  const int height = picture.pixelHeight();
  const int midX = width / 2;
  const int midY = height / 2;
  const auto screen = picture.pixelAt(midX, midY);
  // Each edge starts at the middle pixel and moves outwards while the next pixel has exactly the
  // same colour, stopping at the picture's border. Both ends are inclusive, hence the + 1 in the
  // sizes: left 10 and right 19 make 10 pixels. Only the middle row and column are looked at, so
  // the result describes the screen as long as it is an evenly coloured rectangle.
  int left = midX, right = midX, top = midY, bottom = midY;
  while (left > 0 && picture.pixelAt(left - 1, midY) == screen) --left;
  while (right + 1 < width && picture.pixelAt(right + 1, midY) == screen) ++right;
  while (top > 0 && picture.pixelAt(midX, top - 1) == screen) --top;
  while (bottom + 1 < height && picture.pixelAt(midX, bottom + 1) == screen) ++bottom;
  // The search runs in whole pixels; dividing by the scale gives points, the unit of the view
  // frames it is compared with.
  const float scale = picture.scale();
  return {static_cast<float>(left) / scale, static_cast<float>(top) / scale,
          static_cast<float>(right + 1 - left) / scale,
          static_cast<float>(bottom + 1 - top) / scale};
}

PlatformProfile inLandscape(PlatformProfile profile) {
  profile.orientation = platform::InterfaceOrientation::LandscapeLeft;
  return profile;
}

TEST(DeviceScreenExampleViewTest, TheCodeAndTheLoadingIndicatorLieInsideTheTvScreen) {
  const std::pair<const char*, PlatformProfile> devices[] = {
      {"phone", PlatformProfile::phone()},
      {"phone in landscape", inLandscape(PlatformProfile::phone())},
      {"pad", PlatformProfile::pad()},
      {"pad in landscape", inLandscape(PlatformProfile::pad())},
  };
  // Codes are a letter (no I or O), a digit from 2, a letter and a digit; W and M are widest.
  for (const auto& [device, profile] : devices) {
    kbtest::UiTestEnvironment ui(profile);
    // Whether a code fits depends on real glyph widths, so the text is measured with Pango here.
    platform::ScopedTextEngine pango{platform::PangoTextEngine::create()};
    for (const std::string code : {"A7H6", "W8M4"}) {
      SCOPED_TRACE(testing::Message() << device << ", code " << code);
      const auto view =
          View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeCode, code);
      view->setNeedsLayout();
      view->layoutIfNeeded();
      // Reads the image itself and not the drawn view, so the code on top does not break the run
      // of one colour.
      const Rect screen = screenAreaOf(*view->backgroundImageView()->image());
      const Rect label = view->codeLabel()->frame();
      EXPECT_TRUE(screen.contains(label))
          << label.description() << " outside " << screen.description();
    }
    const auto loading =
        View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeLoadingIndicator);
    loading->setNeedsLayout();
    loading->layoutIfNeeded();
    const Rect screen = screenAreaOf(*loading->backgroundImageView()->image());
    EXPECT_TRUE(screen.contains(loading->loadingImageView()->frame())) << device;
  }
}

using DeviceScreenExampleViewDeathTest = ::testing::Test;

TEST_F(DeviceScreenExampleViewDeathTest, TheCodeTypeWithoutACodeIsAProgrammingError) {
  kbtest::UiTestEnvironment ui;
  // The code argument is left out altogether. The statement runs in a child process, so its death
  // does not end the test program.
  EXPECT_DEATH(View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeCode),
               "The code must be provided for this type");
}

}  // namespace
