/*
 * Draws the button's background smaller than the button: new insets are stored and a layout is
 * requested, and the background rectangle is the base class's one shrunk on each side.
 */
#include "ui-toolkit/navigation/VELUINavigationHeaderButton.h"

void VELUINavigationHeaderButton::setBackgroundEdgeInsets(const platform::EdgeInsets& insets) {
  backgroundEdgeInsets_ = insets;
  setNeedsLayout();
}

platform::Rect VELUINavigationHeaderButton::backgroundRectForBounds(
    const platform::Rect& bounds) const {
  const auto rect = platform::Button::backgroundRectForBounds(bounds);
  const auto& i = backgroundEdgeInsets_;
  // With insets of 10 on each side, a base rectangle of 80 by 60 at 0,0 becomes 60 by 40 at 10,10.
  return platform::Rect{rect.minX() + i.left, rect.minY() + i.top, rect.width() - i.left - i.right,
                        rect.height() - i.top - i.bottom};
}
