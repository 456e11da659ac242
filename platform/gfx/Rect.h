#pragma once

#include <string>
#include <utility>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Size.h"

namespace platform {

enum class RectEdge { MinX, MinY, MaxX, MaxY };

// A rectangle: an origin and a size that may be negative. The accessors and operations work on
// the standardised rectangle (positive size, origin at the minimum corner) and keep the two
// special rectangles apart:
// - the null rectangle (origin at +infinity, size zero) means "no rectangle": it is empty, its
//   edges are at infinity, it contains and intersects nothing, it is the neutral element of
//   unionWith and what intersection answers for rectangles that do not meet, and every operation
//   on it answers null;
// - the infinite rectangle covers the whole plane and survives inset, offset and integral.
struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
  constexpr Rect(float x, float y, float width, float height) : origin{x, y}, size{width, height} {}

  static constexpr Rect zero() { return {}; }
  static Rect null();
  static Rect infinite();

  bool isNull() const;
  bool isInfinite() const;
  // Null, or zero in width or height.
  bool isEmpty() const;

  float minX() const;
  float midX() const;
  float maxX() const;
  float minY() const;
  float midY() const;
  float maxY() const;
  // Never negative; 0 for the null rectangle.
  float width() const;
  float height() const;

  Rect standardized() const;
  // The smallest rectangle with whole-number edges that contains this one (edges round outward).
  Rect integral() const;
  // Edges move in by dx and dy on each side (out for negative values); null when the width or
  // height would become negative.
  Rect insetBy(float dx, float dy) const;
  // Plain arithmetic on the stored values: (x + left, y + top, width - left - right,
  // height - top - bottom).
  Rect insetBy(const EdgeInsets& insets) const;
  Rect offsetBy(float dx, float dy) const;
  // The smallest rectangle containing both; empty (non-null) rectangles count by their origin.
  Rect unionWith(const Rect& other) const;
  // The common part: null when the rectangles are apart, a zero-width or zero-height rectangle
  // when they only touch.
  Rect intersection(const Rect& other) const;
  // Whether the common part has an area: rectangles that only touch do not intersect.
  bool intersects(const Rect& other) const;
  // Edges at the minimum side count, edges at the maximum side don't.
  bool contains(Point point) const;
  // Whether other lies inside this rectangle; false when either is null.
  bool contains(const Rect& other) const;
  // Cuts a slice of amount (clamped to [0, width or height]) off the given edge: the slice and
  // the remainder. A null rectangle divides into two null rectangles.
  std::pair<Rect, Rect> divided(float amount, RectEdge edge) const;
  // The bounding box of the transformed corners.
  Rect applying(const AffineTransform& transform) const;
  // Geometric equality: equal standardised rectangles, or both null.
  bool equalTo(const Rect& other) const;

  // Member-wise equality.
  bool operator==(const Rect&) const = default;
  // "{{x, y}, {width, height}}".
  std::string description() const;
};

}  // namespace platform
