#pragma once

#include <string>

#include "platform/gfx/AffineTransform.h"

namespace platform {

// A 4×4 transform of layers, applied to row vectors (x, y, z, 1) like AffineTransform: the
// translation is in the fourth row. Rendering projects orthographically, so only the affine
// part (affineTransform()) reaches the pixels.
struct Transform3D {
  float m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  float m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  float m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  float m41 = 0, m42 = 0, m43 = 0, m44 = 1;

  static Transform3D identity() { return {}; }
  static Transform3D translation(float tx, float ty, float tz);
  static Transform3D scale(float sx, float sy, float sz);
  // A rotation by angle (radians) about the axis (x, y, z); identity for a zero axis. About the
  // z axis it turns like AffineTransform::rotation.
  static Transform3D rotation(float angle, float x, float y, float z);
  // The affine transform in the x-y plane.
  static Transform3D fromAffine(const AffineTransform& transform);

  // This transform preceded by the new step (the step applies first).
  Transform3D translatedBy(float tx, float ty, float tz) const;
  Transform3D scaledBy(float sx, float sy, float sz) const;
  Transform3D rotatedBy(float angle, float x, float y, float z) const;
  // This transform followed by other.
  Transform3D concatenating(const Transform3D& other) const;

  bool isIdentity() const { return *this == Transform3D{}; }
  // Whether the transform is exactly an affine transform of the x-y plane.
  bool isAffine() const;
  // The x-y part: the orthographic projection of the transform onto the plane.
  AffineTransform affineTransform() const;

  bool operator==(const Transform3D&) const = default;
  std::string description() const;
};

}  // namespace platform
