#include "platform/host/DisplayTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

struct Case {
  InterfaceOrientation orientation;
  Size displaySize;
  // The interface's top-left corner on the portrait screen once the windows turned their content.
  Point interfaceOrigin;
};

void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3);
  EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

TEST(DisplayTransformTest, APortraitScreenTurnsBackWithItsInterface) {
  PlatformProfile profile = PlatformProfile::phone();
  profile.features.fixedCoordinateSpace = false;
  // Landscape left turns the content a quarter clockwise, landscape right anticlockwise.
  const Case cases[] = {
      {InterfaceOrientation::Portrait, {320, 568}, {0, 0}},
      {InterfaceOrientation::LandscapeLeft, {568, 320}, {320, 0}},
      {InterfaceOrientation::LandscapeRight, {568, 320}, {0, 568}},
      {InterfaceOrientation::PortraitUpsideDown, {320, 568}, {320, 568}},
  };
  for (const auto& c : cases) {
    Screen screen(profile);
    screen.setOrientation(c.orientation);
    const auto display = DisplayTransform::of(screen);
    SCOPED_TRACE(static_cast<int>(c.orientation));
    EXPECT_EQ(display.displaySize(), c.displaySize);
    // Upright: the interface's origin shows at the display's.
    expectNear(display.toDisplay(c.interfaceOrigin), {0, 0});
    expectNear(display.toScreen(display.toDisplay(Point{10, 20})), {10, 20});
    const Rect whole = display.toDisplay(screen.bounds());
    expectNear(whole.origin, {0, 0});
    EXPECT_NEAR(whole.size.width, c.displaySize.width, 1e-3);
  }
}

TEST(DisplayTransformTest, ScreensThatTurnTheirCoordinatesShowAsTheyAre) {
  Screen screen(PlatformProfile::phone());
  screen.setOrientation(InterfaceOrientation::LandscapeRight);
  const auto display = DisplayTransform::of(screen);
  EXPECT_EQ(display.displaySize(), (Size{568, 320}));
  EXPECT_TRUE(display.screenToDisplay().isIdentity());
}

}  // namespace
}  // namespace platform
