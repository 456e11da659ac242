#pragma once

#include <vector>

#include "platform/ui/PropertyAnimation.h"

namespace platform {

// Through a list of values at key times (fractions of the duration).
class KeyframeAnimation final : public PropertyAnimation {
 public:
  enum class CalculationMode { Linear, Discrete, Paced, Cubic, CubicPaced };

  static std::shared_ptr<KeyframeAnimation> withKeyPath(std::string keyPath);
  explicit KeyframeAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}

  std::shared_ptr<Animation> copy() const override;

  const std::vector<AnimationValue>& values() const { return values_; }
  void setValues(std::vector<AnimationValue> values) { values_ = std::move(values); }
  // Empty, or one per value rising from 0 to 1; ignored by the paced modes.
  const std::vector<float>& keyTimes() const { return keyTimes_; }
  void setKeyTimes(std::vector<float> times) { keyTimes_ = std::move(times); }
  CalculationMode calculationMode() const { return mode_; }
  void setCalculationMode(CalculationMode mode) { mode_ = mode; }

  // The key times in effect: given, evenly spaced, or spaced by distance for the paced modes.
  std::vector<float> effectiveKeyTimes() const;

 protected:
  void applyProgress(float progress, LayerState& state) const override;

 private:
  std::vector<AnimationValue> values_;
  std::vector<float> keyTimes_;
  CalculationMode mode_ = CalculationMode::Linear;
};

}  // namespace platform
