/*
 * Builds 4×4 matrices for row vectors and multiplies them. The factories start from the identity
 * that the member defaults give and write just the entries they need. The translatedBy family puts
 * such a step on the left of this matrix through concatenating, so that points meet the step
 * first.
 */
#include "platform/gfx/Transform3D.h"

#include <cmath>

#include "platform/core/Format.h"

namespace platform {

Transform3D Transform3D::translation(float tx, float ty, float tz) {
  Transform3D t;
  t.m41 = tx;
  t.m42 = ty;
  t.m43 = tz;
  return t;
}

Transform3D Transform3D::scale(float sx, float sy, float sz) {
  Transform3D t;
  t.m11 = sx;
  t.m22 = sy;
  t.m33 = sz;
  return t;
}

Transform3D Transform3D::rotation(float angle, float x, float y, float z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  // A zero axis has no direction, and normalising it would divide by zero.
  if (length == 0) return {};
  x /= length;
  y /= length;
  z /= length;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float k = 1 - c;
  // The transpose of the column-vector rotation matrix, for row vectors.
  Transform3D t;
  // For the axis (0, 0, 1) this reduces to m11 = c, m12 = s, m21 = -s, m22 = c and m33 = c + k =
  // 1.
  t.m11 = c + x * x * k;
  t.m12 = x * y * k + z * s;
  t.m13 = x * z * k - y * s;
  t.m21 = x * y * k - z * s;
  t.m22 = c + y * y * k;
  t.m23 = y * z * k + x * s;
  t.m31 = x * z * k + y * s;
  t.m32 = y * z * k - x * s;
  t.m33 = c + z * z * k;
  return t;
}

Transform3D Transform3D::fromAffine(const AffineTransform& a) {
  Transform3D t;
  t.m11 = a.a;
  t.m12 = a.b;
  t.m21 = a.c;
  t.m22 = a.d;
  t.m41 = a.tx;
  t.m42 = a.ty;
  return t;
}

// The move is measured in this transform's own space: after a scale of 2, a step of 5 along x
// leaves m41 at 10.
Transform3D Transform3D::translatedBy(float tx, float ty, float tz) const {
  return translation(tx, ty, tz).concatenating(*this);
}

Transform3D Transform3D::scaledBy(float sx, float sy, float sz) const {
  return scale(sx, sy, sz).concatenating(*this);
}

Transform3D Transform3D::rotatedBy(float angle, float x, float y, float z) const {
  return rotation(angle, x, y, z).concatenating(*this);
}

Transform3D Transform3D::concatenating(const Transform3D& o) const {
  const float a[4][4] = {
      {m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
  const float b[4][4] = {{o.m11, o.m12, o.m13, o.m14},
                         {o.m21, o.m22, o.m23, o.m24},
                         {o.m31, o.m32, o.m33, o.m34},
                         {o.m41, o.m42, o.m43, o.m44}};
  float r[4][4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
  return {r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3],
          r[2][0], r[2][1], r[2][2], r[2][3], r[3][0], r[3][1], r[3][2], r[3][3]};
}

// The comparisons are exact, so a rounding residue in one of these entries is enough to answer
// false.
bool Transform3D::isAffine() const {
  return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 &&
         m34 == 0 && m43 == 0 && m44 == 1;
}

// Drops the z and perspective entries without checking isAffine: a turn of 60 degrees about the y
// axis leaves m11 = 0.5, half the width.
AffineTransform Transform3D::affineTransform() const {
  return {m11, m12, m21, m22, m41, m42};
}

std::string Transform3D::description() const {
  return format("[%g %g %g %g; %g %g %g %g; %g %g %g %g; %g %g %g %g]", m11, m12, m13, m14, m21,
                m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
}

}  // namespace platform
