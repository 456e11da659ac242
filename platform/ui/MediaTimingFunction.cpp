/*
 * Evaluates cubic timing curves: evaluate() finds the curve parameter whose x is the elapsed
 * fraction, then returns the curve's y there.
 */
#include "platform/ui/MediaTimingFunction.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// One coordinate of the curve; the end points 0 and 1 are built into the formula.
float bezier(float t, float p1, float p2) {
  const float u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

float bezierSlope(float t, float p1, float p2) {
  const float u = 1 - t;
  return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

}  // namespace

MediaTimingFunction MediaTimingFunction::named(Name name) {
  switch (name) {
    case Name::Linear:
      return {{0, 0}, {1, 1}};
    case Name::EaseIn:
      return {{0.42f, 0}, {1, 1}};
    case Name::EaseOut:
      return {{0, 0}, {0.58f, 1}};
    case Name::EaseInEaseOut:
      return {{0.42f, 0}, {0.58f, 1}};
    case Name::Default:
      return {{0.25f, 0.1f}, {0.25f, 1}};
  }
  return {{0, 0}, {1, 1}};
}

float MediaTimingFunction::evaluate(float x) const {
  x = std::clamp(x, 0.0f, 1.0f);
  // Both ends are returned exactly, free of solver error.
  if (x == 0 || x == 1) return x;
  // Solve bezier_x(t) = x by Newton's method, falling back to bisection where the slope vanishes.
  float t = x;
  // For EaseInEaseOut at 0.5, the first guess t = 0.5 already gives x = 0.5, so the result is y =
  // 0.5.
  for (int i = 0; i < 8; ++i) {
    const float error = bezier(t, c1_.x, c2_.x) - x;
    if (std::fabs(error) < 1e-6f) return bezier(t, c1_.y, c2_.y);
    const float slope = bezierSlope(t, c1_.x, c2_.x);
    if (std::fabs(slope) < 1e-6f) break;
    t -= error / slope;
  }
  // Also reached when eight Newton steps do not converge. Halving relies on x rising with t, which
  // holds while both control x values lie within 0 to 1.
  float low = 0, high = 1;
  t = x;
  for (int i = 0; i < 40; ++i) {
    const float value = bezier(t, c1_.x, c2_.x);
    if (std::fabs(value - x) < 1e-6f) break;
    (value < x ? low : high) = t;
    t = (low + high) / 2;
  }
  return bezier(t, c1_.y, c2_.y);
}

}  // namespace platform
