/*
 * Builds 2-D affine transforms, combines and inverts them, and maps points and sizes through them.
 * The translatedBy, scaledBy and rotatedBy methods build a simple transform and pass this one to
 * its concatenating, so the order of multiplication rests on that one product.
 */
#include "platform/gfx/AffineTransform.h"

#include <cmath>

#include "platform/core/Format.h"

namespace platform {

AffineTransform AffineTransform::translation(float tx, float ty) {
  return {1, 0, 0, 1, tx, ty};
}

AffineTransform AffineTransform::scale(float sx, float sy) {
  return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::rotation(float angle) {
  const float cosine = std::cos(angle);
  const float sine = std::sin(angle);
  return {cosine, sine, -sine, cosine, 0, 0};
}

AffineTransform AffineTransform::translatedBy(float x, float y) const {
  // On a scale of 2, translatedBy(3, 0) gives tx = 3 * 2 + 0 * 0 + 0 = 6.
  return translation(x, y).concatenating(*this);
}

AffineTransform AffineTransform::scaledBy(float sx, float sy) const {
  return scale(sx, sy).concatenating(*this);
}

AffineTransform AffineTransform::rotatedBy(float angle) const {
  return rotation(angle).concatenating(*this);
}

AffineTransform AffineTransform::concatenating(const AffineTransform& t) const {
  return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
          c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

bool AffineTransform::isInvertible() const {
  const float determinant = a * d - b * c;
  // An overflowed or NaN determinant is refused as well, so inverted does not divide by it.
  return determinant != 0 && std::isfinite(determinant);
}

AffineTransform AffineTransform::inverted() const {
  if (!isInvertible()) return *this;
  const float determinant = a * d - b * c;
  const float ia = d / determinant;
  const float ib = -b / determinant;
  const float ic = -c / determinant;
  const float id = a / determinant;
  // The old translation goes through the inverted linear part and is negated: scale 2 with tx 6
  // gives ia 0.5 and tx -3.
  return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Point AffineTransform::apply(Point p) const {
  return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(Size s) const {
  return {a * s.width + c * s.height, b * s.width + d * s.height};
}

std::string AffineTransform::description() const {
  return format("[%g, %g, %g, %g, %g, %g]", a, b, c, d, tx, ty);
}

}  // namespace platform
