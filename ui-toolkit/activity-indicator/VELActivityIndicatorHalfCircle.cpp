/*
 * Builds and paints the half discs of the spinner. The factory adds a margin of 3 around the half
 * circle and drawing takes the same 6 back off the width, so the two sums must change together.
 */
#include "ui-toolkit/activity-indicator/VELActivityIndicatorHalfCircle.h"

#include <algorithm>

#include "platform/gfx/GraphicsContextStack.h"

using namespace platform;

const VELActivityIndicatorHalfCircleClass& VELActivityIndicatorHalfCircleClass::shared() {
  static const VELActivityIndicatorHalfCircleClass metadata;
  return metadata;
}

std::shared_ptr<VELActivityIndicatorHalfCircle> VELActivityIndicatorHalfCircle::withDiameter(
    float diameter) {
  auto half = View::make<VELActivityIndicatorHalfCircle>({0, 0, diameter + 6, diameter / 2 + 3});
  half->layer().setAnchorPoint({0.5f, 1.0f});
  half->setBackgroundColor(Color::clear());
  half->setClipsToBounds(false);
  return half;
}

void VELActivityIndicatorHalfCircle::setColor(const Color& color) {
  color_ = color;
  setNeedsDisplay();
}

void VELActivityIndicatorHalfCircle::drawRect(const Rect& rect) {
  const auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  context->clearRect(rect);
  const Size size = bounds().size;
  // A diameter of 40 gives a view 46 wide and 23 high, so this is 46 - 6 = 40. The circle spans y
  // 3 to 43 and the second clear removes it from y 23 down.
  const float diameter = std::max(size.width, size.height) - 6;
  context->setFillColor(color_);
  context->fillEllipseInRect({3, 3, diameter, diameter});
  context->clearRect({3, 3 + diameter / 2, diameter, diameter / 2});
}
