/*
 * Does rectangle arithmetic on an origin and a size that may be negative. Two special values run
 * through it: null, marked by an infinite origin, and the infinite rectangle, which has finite
 * numbers and is recognised by exact equality. Operations such as offsetBy and unionWith deal with
 * these first, then work on the standardized form or on the edge methods derived from it. Results
 * computed as edges go back to origin and size through fromEdges.
 */
#include "platform/gfx/Rect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/core/Format.h"

namespace platform {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Chosen so that the maximum edge, origin + size, stays finite.
constexpr float kInfiniteOrigin = -FLT_MAX / 4;
// The maximum edge is -FLT_MAX / 4 + FLT_MAX / 2 = FLT_MAX / 4, so the infinite rectangle is
// centred on zero.
constexpr float kInfiniteSize = FLT_MAX / 2;

Rect fromEdges(float minX, float minY, float maxX, float maxY) {
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace

Rect Rect::null() {
  return {kInfinity, kInfinity, 0, 0};
}

Rect Rect::infinite() {
  return {kInfiniteOrigin, kInfiniteOrigin, kInfiniteSize, kInfiniteSize};
}

// One infinite origin coordinate is enough, whatever the size holds.
bool Rect::isNull() const {
  return std::isinf(origin.x) || std::isinf(origin.y);
}

// The comparison is exact, so methods such as offsetBy return an infinite rectangle untouched:
// changed numbers would no longer be recognised.
bool Rect::isInfinite() const {
  return *this == infinite();
}

// An empty rectangle need not be null: with zero width it still has a position and edges.
bool Rect::isEmpty() const {
  return isNull() || size.width == 0 || size.height == 0;
}

float Rect::minX() const {
  return standardized().origin.x;
}
float Rect::minY() const {
  return standardized().origin.y;
}
float Rect::maxX() const {
  return isNull() ? kInfinity : minX() + width();
}
float Rect::maxY() const {
  return isNull() ? kInfinity : minY() + height();
}
float Rect::midX() const {
  return isNull() ? kInfinity : minX() + width() / 2;
}
float Rect::midY() const {
  return isNull() ? kInfinity : minY() + height() / 2;
}
float Rect::width() const {
  return isNull() ? 0 : std::fabs(size.width);
}
float Rect::height() const {
  return isNull() ? 0 : std::fabs(size.height);
}

// Moves the origin to the minimum corner: x 10 with width -4 becomes x 6 with width 4. Every form
// of null becomes the one from null(), so the results compare equal.
Rect Rect::standardized() const {
  if (isNull()) return null();
  Rect result = *this;
  if (size.width < 0) {
    result.origin.x += size.width;
    result.size.width = -size.width;
  }
  if (size.height < 0) {
    result.origin.y += size.height;
    result.size.height = -size.height;
  }
  return result;
}

// Rounds outwards, so the result covers the original: edges 1.2 and 3.5 become 1 and 4, a width of
// 3.
Rect Rect::integral() const {
  if (isNull() || isInfinite()) return *this;
  const Rect r = standardized();
  return fromEdges(std::floor(r.minX()), std::floor(r.minY()), std::ceil(r.maxX()),
                   std::ceil(r.maxY()));
}

Rect Rect::insetBy(float dx, float dy) const {
  if (isNull() || isInfinite()) return *this;
  const Rect r = standardized();
  const Rect inset{r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
  // Insetting a width of 10 by 5 leaves a valid zero width; by 6 it would be -2, which gives null.
  // Negative amounts enlarge the rectangle.
  if (inset.size.width < 0 || inset.size.height < 0) return null();
  return inset;
}

// Works on the stored origin and size without standardizing, unlike the other overload. A null
// rectangle stays null because its infinite origin absorbs finite insets.
Rect Rect::insetBy(const EdgeInsets& insets) const {
  return {origin.x + insets.left, origin.y + insets.top, size.width - insets.left - insets.right,
          size.height - insets.top - insets.bottom};
}

Rect Rect::offsetBy(float dx, float dy) const {
  if (isNull() || isInfinite()) return *this;
  const Rect r = standardized();
  return {r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height};
}

Rect Rect::unionWith(const Rect& other) const {
  // Null is the neutral element, so a union can be built up in a loop that starts from null().
  if (isNull()) return other.standardized();
  if (other.isNull()) return standardized();
  if (isInfinite() || other.isInfinite()) return infinite();
  return fromEdges(std::min(minX(), other.minX()), std::min(minY(), other.minY()),
                   std::max(maxX(), other.maxX()), std::max(maxY(), other.maxY()));
}

Rect Rect::intersection(const Rect& other) const {
  if (isNull() || other.isNull()) return null();
  if (isInfinite()) return other.standardized();
  if (other.isInfinite()) return standardized();
  const float left = std::max(minX(), other.minX());
  const float top = std::max(minY(), other.minY());
  const float right = std::min(maxX(), other.maxX());
  const float bottom = std::min(maxY(), other.maxY());
  // The comparison is strict: rectangles that only share an edge give a zero-width or zero-height
  // result with a position, not null. For intersects that still counts as no overlap, because it
  // tests isEmpty.
  if (right < left || bottom < top) return null();
  return fromEdges(left, top, right, bottom);
}

bool Rect::intersects(const Rect& other) const {
  return !intersection(other).isEmpty();
}

bool Rect::contains(Point p) const {
  if (isNull()) return false;
  // Minimum edges are inside and maximum edges outside, so a point on the border between two
  // adjoining rectangles belongs to just one of them.
  return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
  if (isNull() || other.isNull()) return false;
  // Here the maximum edges count as inside, so a non-null rectangle contains itself.
  return other.minX() >= minX() && other.minY() >= minY() && other.maxX() <= maxX() &&
         other.maxY() <= maxY();
}

std::pair<Rect, Rect> Rect::divided(float amount, RectEdge edge) const {
  if (isNull()) return {null(), null()};
  const Rect r = standardized();
  const bool horizontal = edge == RectEdge::MinX || edge == RectEdge::MaxX;
  const float extent = horizontal ? r.size.width : r.size.height;
  // Limits the cut to the rectangle: an amount beyond the extent puts everything in the slice and
  // leaves a remainder of zero extent. For x 0, width 10 and a cut of 3 from MaxX, the slice is x
  // 7, width 3, and the remainder x 0, width 7.
  const float cut = std::clamp(amount, 0.0f, extent);
  Rect slice = r;
  Rect remainder = r;
  switch (edge) {
    case RectEdge::MinX:
      slice.size.width = cut;
      remainder.origin.x += cut;
      remainder.size.width -= cut;
      break;
    case RectEdge::MaxX:
      slice.origin.x = r.maxX() - cut;
      slice.size.width = cut;
      remainder.size.width -= cut;
      break;
    case RectEdge::MinY:
      slice.size.height = cut;
      remainder.origin.y += cut;
      remainder.size.height -= cut;
      break;
    case RectEdge::MaxY:
      slice.origin.y = r.maxY() - cut;
      slice.size.height = cut;
      remainder.size.height -= cut;
      break;
  }
  return {slice, remainder};
}

Rect Rect::applying(const AffineTransform& t) const {
  if (isNull()) return null();
  if (isInfinite()) return *this;
  // A rotation can make any corner the outermost, so all four are transformed and the result is
  // their bounding box: a unit square turned 45 degrees gives a box about 1.414 wide.
  const Point corners[] = {t.apply(Point{minX(), minY()}), t.apply(Point{maxX(), minY()}),
                           t.apply(Point{minX(), maxY()}), t.apply(Point{maxX(), maxY()})};
  float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const Point& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return fromEdges(left, top, right, bottom);
}

bool Rect::equalTo(const Rect& other) const {
  if (isNull() || other.isNull()) return isNull() && other.isNull();
  // Two ways of storing the same area are equal here, such as x 10 with width -4 and x 6 with
  // width 4, whereas operator== on the raw fields tells them apart.
  return standardized() == other.standardized();
}

std::string Rect::description() const {
  // Prints the stored fields, so a negative size shows as it is.
  return format("{{%g, %g}, {%g, %g}}", origin.x, origin.y, size.width, size.height);
}

}  // namespace platform
