/*
 * Derives the size and turn with which a screen's picture is displayed, and maps display points
 * back to the screen. Profiles with the fixedCoordinateSpace feature keep the identity transform
 * and the screen's own size.
 */
#include "platform/host/DisplayTransform.h"

#include <numbers>

namespace platform {

DisplayTransform DisplayTransform::of(const Screen& screen) {
  DisplayTransform display;
  const Size size = screen.bounds().size;
  display.displaySize_ = size;
  if (screen.profile().features.fixedCoordinateSpace) return display;
  // The windows turn their content by the orientation's angle; the picture turns back.
  constexpr float kQuarter = std::numbers::pi_v<float> / 2;
  switch (screen.orientation()) {
    case InterfaceOrientation::LandscapeLeft:
      display.displaySize_ = {size.height, size.width};
      // The turn takes (x, y) to (y, -x), and adding the width brings it back into view: on a 320
      // by 480 screen (320, 0) lands on (0, 0).
      display.screenToDisplay_ = AffineTransform::rotation(-kQuarter).concatenating(
          AffineTransform::translation(0, size.width));
      break;
    case InterfaceOrientation::LandscapeRight:
      display.displaySize_ = {size.height, size.width};
      display.screenToDisplay_ = AffineTransform::rotation(kQuarter).concatenating(
          AffineTransform::translation(size.height, 0));
      break;
    case InterfaceOrientation::PortraitUpsideDown:
      display.screenToDisplay_ =
          AffineTransform::rotation(2 * kQuarter)
              .concatenating(AffineTransform::translation(size.width, size.height));
      break;
    default:
      break;
  }
  return display;
}

// The transform is a turn plus a shift, so an inverse exists.
Point DisplayTransform::toScreen(Point displayPoint) const {
  return screenToDisplay_.inverted().apply(displayPoint);
}

}  // namespace platform
