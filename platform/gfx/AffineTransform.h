#pragma once

#include <string>

#include "platform/gfx/Point.h"
#include "platform/gfx/Size.h"

namespace platform {

// A 2-D affine transform, applied to row vectors:
//   x' = a·x + c·y + tx,  y' = b·x + d·y + ty.
// A positive rotation turns the x axis towards the y axis (clockwise on a y-down screen).
struct AffineTransform {
  float a = 1;
  float b = 0;
  float c = 0;
  float d = 1;
  float tx = 0;
  float ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform translation(float tx, float ty);
  static AffineTransform scale(float sx, float sy);
  // Angle in radians.
  static AffineTransform rotation(float angle);

  // This transform preceded by a translation, scale or rotation (the new step applies first).
  AffineTransform translatedBy(float tx, float ty) const;
  AffineTransform scaledBy(float sx, float sy) const;
  AffineTransform rotatedBy(float angle) const;
  // This transform followed by other.
  AffineTransform concatenating(const AffineTransform& other) const;
  // The inverse; this transform itself when it cannot be inverted.
  AffineTransform inverted() const;
  bool isInvertible() const;
  bool isIdentity() const { return *this == AffineTransform{}; }

  Point apply(Point point) const;
  // A size is a vector: the translation does not apply.
  Size apply(Size size) const;

  bool operator==(const AffineTransform&) const = default;
  // "[a, b, c, d, tx, ty]".
  std::string description() const;
};

}  // namespace platform
