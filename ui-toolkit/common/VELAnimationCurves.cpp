#include "ui-toolkit/common/VELAnimationCurves.h"

#include <cmath>

std::vector<double> VELAnimationCurves::bounceAnimationCurveValues() {
  constexpr int kCount = 100;
  // Single precision throughout, so the values match the curve the animations were tuned with.
  constexpr float kE = 2.7182817f;
  std::vector<double> values;
  values.reserve(kCount);
  for (int i = 0; i < kCount - 1; ++i) {
    const float step = static_cast<float>(i);
    values.push_back(1.0f + 0.3f * std::pow(kE, -0.0691f * step) * std::cos(0.08f * step));
  }
  values.push_back(1.0);
  return values;
}
