/*
 * Blends and measures animation values of different kinds with one set of arithmetic. A value is
 * flattened to floats, worked on component by component and rebuilt in its own kind. Before
 * flattening, blendable checks that the values share a kind and have components; otherwise the
 * public functions jump, fall back to a plain blend or return 0.
 */
#include "platform/ui/AnimationValue.h"

#include <array>
#include <cmath>

namespace platform {
namespace {

// Every kind as a flat list of floats, so that interpolation is written once.
constexpr std::size_t kMaxComponents = 16;
using Components = std::array<float, kMaxComponents>;

// The first count entries are in use and the rest stay zero. A transform fills all 16.
struct Flat {
  Components values{};
  std::size_t count = 0;
};

// The order in which components are put here must match the order unflatten reads them, or fields
// would swap places after a blend.
Flat flatten(const AnimationValue& value) {
  Flat flat;
  auto put = [&flat](std::initializer_list<float> values) {
    for (float v : values) flat.values[flat.count++] = v;
  };
  std::visit(
      [&put](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, float>) {
          put({v});
        } else if constexpr (std::is_same_v<T, Point>) {
          put({v.x, v.y});
        } else if constexpr (std::is_same_v<T, Size>) {
          put({v.width, v.height});
        } else if constexpr (std::is_same_v<T, Rect>) {
          put({v.origin.x, v.origin.y, v.size.width, v.size.height});
        } else if constexpr (std::is_same_v<T, Transform3D>) {
          put({v.m11, v.m12, v.m13, v.m14, v.m21, v.m22, v.m23, v.m24, v.m31, v.m32, v.m33, v.m34,
               v.m41, v.m42, v.m43, v.m44});
        } else {
          // The black fallback keeps flatten total for a colour without components; its callers
          // check blendable first, so it does not enter a blend.
          const Color::Rgba c = v.rgbaComponents().value_or(Color::Rgba{0, 0, 0, v.alpha()});
          put({c.red, c.green, c.blue, c.alpha});
        }
      },
      value);
  return flat;
}

// Just the type held by kind matters here; its value is ignored and the result is built from c.
AnimationValue unflatten(const AnimationValue& kind, const Components& c) {
  return std::visit(
      [&c](const auto& v) -> AnimationValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, float>) {
          return c[0];
        } else if constexpr (std::is_same_v<T, Point>) {
          return Point{c[0], c[1]};
        } else if constexpr (std::is_same_v<T, Size>) {
          return Size{c[0], c[1]};
        } else if constexpr (std::is_same_v<T, Rect>) {
          return Rect{c[0], c[1], c[2], c[3]};
        } else if constexpr (std::is_same_v<T, Transform3D>) {
          return Transform3D{c[0], c[1], c[2],  c[3],  c[4],  c[5],  c[6],  c[7],
                             c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15]};
        } else {
          return Color::rgba(c[0], c[1], c[2], c[3]);
        }
      },
      kind);
}

bool hasComponents(const AnimationValue& value) {
  const Color* color = std::get_if<Color>(&value);
  return !color || color->rgbaComponents().has_value();
}

// A pattern has no components to blend: flattened, it would pass through black.
bool blendable(const AnimationValue& a, const AnimationValue& b) {
  // The variant's index identifies the kind, so equal indexes also mean equal component counts,
  // which the loops below rely on.
  return a.index() == b.index() && hasComponents(a) && hasComponents(b);
}

}  // namespace

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, float t) {
  // Values that can't be blended hold from until t reaches 1: 0.99 still gives from.
  if (!blendable(from, to)) return t < 1 ? from : to;
  const Flat a = flatten(from);
  const Flat b = flatten(to);
  Components out{};
  // From 10 to 20 at t 0.25 gives 12.5. t is not clamped, so values outside 0 to 1 extrapolate.
  // Transforms are blended entry by entry, so a half turn about z shrinks to nothing midway
  // instead of rotating.
  for (std::size_t i = 0; i < a.count; ++i) out[i] = a.values[i] + (b.values[i] - a.values[i]) * t;
  return unflatten(from, out);
}

AnimationValue interpolateCubic(const AnimationValue& p0, const AnimationValue& p1,
                                const AnimationValue& p2, const AnimationValue& p3, float t) {
  // One unusable neighbour is enough to drop the curve and blend p1 to p2 directly; if those two
  // are the mismatch, interpolate jumps.
  if (!blendable(p0, p1) || !blendable(p1, p2) || !blendable(p2, p3)) return interpolate(p1, p2, t);
  const Flat f0 = flatten(p0);
  const Flat f1 = flatten(p1);
  const Flat f2 = flatten(p2);
  const Flat f3 = flatten(p3);
  const float t2 = t * t;
  const float t3 = t2 * t;
  Components out{};
  for (std::size_t i = 0; i < f1.count; ++i) {
    const float a = f0.values[i], b = f1.values[i], c = f2.values[i], d = f3.values[i];
    // Gives b at t 0 and c at t 1, while a and d shape the slopes there. Evenly spaced 0, 10, 20,
    // 30 give 15 at t 0.5, but 10, 0, 0, 10 give -1.25, so the curve can leave the range between
    // p1 and p2.
    out[i] = 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                     (-a + 3 * b - 3 * c + d) * t3);
  }
  return unflatten(p1, out);
}

float distanceBetween(const AnimationValue& a, const AnimationValue& b) {
  if (!blendable(a, b)) return 0;
  const Flat fa = flatten(a);
  const Flat fb = flatten(b);
  float sum = 0;
  // Plain Euclidean distance over the components: points (0, 0) and (3, 4) are 5 apart. A
  // rectangle's origin and size weigh equally.
  for (std::size_t i = 0; i < fa.count; ++i) {
    const float d = fb.values[i] - fa.values[i];
    sum += d * d;
  }
  return std::sqrt(sum);
}

}  // namespace platform
