/*
 * Computes origins for rectangles whose size is already known. The operations all end in
 * makeRectOfSize, which passes the size through untouched, and the centring ones share one
 * rounding helper. The above and below variants work out their vertical position first and hand it
 * to the horizontal centring.
 */
#include "App/Classes/UI/ManualLayoutUtils.h"

#include <cmath>

using platform::Rect;
using platform::Size;

namespace {

// The offset that centres `length` in `available` from `start`, on a whole point.
float centred(float start, float available, float length) {
  // Centring 50 in 101 from 0 gives 25.5, rounded to 26. A length greater than the space gives an
  // offset before start: 120 in 100 gives -10.
  return std::round(start + (available - length) * 0.5f);
}

}  // namespace

Rect ManualLayoutUtils::makeRectOfSize(Size size, float x, float y) {
  return Rect(x, y, size.width, size.height);
}

Rect ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(Size size, const Rect& rect,
                                                                 float y) {
  // Only x is rounded; y goes through as the caller gave it.
  return makeRectOfSize(size, centred(rect.origin.x, rect.size.width, size.width), y);
}

Rect ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(Size size, const Rect& rect,
                                                               float x) {
  // The mirror case: y is rounded and x is kept as given.
  return makeRectOfSize(size, x, centred(rect.origin.y, rect.size.height, size.height));
}

Rect ManualLayoutUtils::makeRectOfSizeCenteredInRect(Size size, const Rect& rect) {
  return makeRectOfSize(size, centred(rect.origin.x, rect.size.width, size.width),
                        centred(rect.origin.y, rect.size.height, size.height));
}

Rect ManualLayoutUtils::makeRectOfSizeCenteredAboveRect(Size size, const Rect& rect, float spacer) {
  // The size's height is taken off so that its bottom edge, not its top, lies spacer above rect.
  // With rect at y 100, height 30.4 and spacer 5, 64.6 becomes 65.
  return makeRectOfSizeHorizontallyCenteredInRect(size, rect,
                                                  std::round(rect.origin.y - size.height - spacer));
}

Rect ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(Size size, const Rect& rect, float spacer) {
  // A bottom edge at 50.2 with a spacer of 20 gives 70.2, rounded to 70, so the real gap can
  // differ from spacer by up to half a point.
  return makeRectOfSizeHorizontallyCenteredInRect(size, rect, std::round(rect.maxY() + spacer));
}

Rect ManualLayoutUtils::makeRectOfSizeLeftAlignedAboveRect(Size size, const Rect& rect,
                                                           float leftSpacer, float topSpacer) {
  // Fractions in rect or in the spacers stay in the result.
  return makeRectOfSize(size, rect.minX() + leftSpacer, rect.minY() - size.height - topSpacer);
}

Rect ManualLayoutUtils::makeRectOfSizeLeftAlignedBelowRect(Size size, const Rect& rect,
                                                           float leftSpacer, float bottomSpacer) {
  return makeRectOfSize(size, rect.minX() + leftSpacer, rect.maxY() + bottomSpacer);
}

Rect ManualLayoutUtils::makeRectOfSizeRightAlignedAfterRect(Size size, const Rect& rect,
                                                            float leftSpacer, float y) {
  return makeRectOfSize(size, rect.maxX() + leftSpacer, y);
}

Rect ManualLayoutUtils::makeRectOfSizeBottomAlignedInRect(Size size, const Rect& rect) {
  return makeRectOfSize(size, rect.minX(), rect.maxY() - size.height);
}

Rect ManualLayoutUtils::makeRectOfSizeBottomRightAlignedInRect(Size size, const Rect& rect) {
  // A size larger than rect sticks out past its top and left edges, as the bottom right corner is
  // the fixed one.
  return makeRectOfSize(size, rect.maxX() - size.width, rect.maxY() - size.height);
}
