#pragma once

#include <vector>

// Curves for the toolkit's key-frame animations.
class VELAnimationCurves {
 public:
  VELAnimationCurves() = delete;

  // 100 scale values of a damped bounce: 1.3 first, a dip to about 0.972, exactly 1 last.
  static std::vector<double> bounceAnimationCurveValues();
};
