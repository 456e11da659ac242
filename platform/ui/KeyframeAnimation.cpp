/*
 * Maps a progress fraction to a value in a list and writes it to the layer state under the key
 * path. The key times in effect are worked out anew on each call, the segment around the progress
 * is looked up in them, and the calculation mode decides how its two end values are blended.
 */
#include "platform/ui/KeyframeAnimation.h"

#include <algorithm>

namespace platform {

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::withKeyPath(std::string keyPath) {
  return std::make_shared<KeyframeAnimation>(std::move(keyPath));
}

std::shared_ptr<Animation> KeyframeAnimation::copy() const {
  return std::make_shared<KeyframeAnimation>(*this);
}

std::vector<float> KeyframeAnimation::effectiveKeyTimes() const {
  const std::size_t count = values_.size();
  std::vector<float> times(count, 0);
  // Also keeps the even spacing below from dividing by count - 1 when that is zero.
  if (count < 2) return times;
  const bool paced = mode_ == CalculationMode::Paced || mode_ == CalculationMode::CubicPaced;
  if (paced) {
    float total = 0;
    for (std::size_t i = 1; i < count; ++i) {
      total += distanceBetween(values_[i - 1], values_[i]);
      times[i] = total;
    }
    // Distances of 1 and 3 give running totals 0, 1, 4 and so times 0, 0.25, 1. When all values
    // coincide the total is 0 and even spacing takes over.
    if (total > 0) {
      for (float& time : times) time /= total;
      return times;
    }
  } else if (keyTimes_.size() == count) {
    return keyTimes_;
  }
  for (std::size_t i = 0; i < count; ++i)
    times[i] = static_cast<float>(i) / static_cast<float>(count - 1);
  return times;
}

void KeyframeAnimation::applyProgress(float progress, LayerState& state) const {
  if (values_.empty()) return;
  if (values_.size() == 1) {
    state.setValue(keyPath(), values_.front());
    return;
  }
  const std::vector<float> times = effectiveKeyTimes();
  // Finds the first time strictly after the progress. With times 0, 0.5, 1 and progress 0.5 that
  // is index 2, so segment is 1 and t is 0, which lands on the middle value.
  const auto upper = std::upper_bound(times.begin(), times.end(), progress);
  if (upper == times.begin()) {
    state.setValue(keyPath(), values_.front());
    return;
  }
  if (upper == times.end()) {
    state.setValue(keyPath(), values_.back());
    return;
  }
  const auto segment = static_cast<std::size_t>(upper - times.begin()) - 1;
  const float span = times[segment + 1] - times[segment];
  const float t = span > 0 ? (progress - times[segment]) / span : 1;
  const AnimationValue& a = values_[segment];
  const AnimationValue& b = values_[segment + 1];
  switch (mode_) {
    case CalculationMode::Discrete:
      state.setValue(keyPath(), a);
      return;
    case CalculationMode::Cubic:
    case CalculationMode::CubicPaced: {
      // The curve needs a neighbour on either side; at the ends of the list the segment's own end
      // value fills in.
      const AnimationValue& before = segment > 0 ? values_[segment - 1] : a;
      const AnimationValue& after = segment + 2 < values_.size() ? values_[segment + 2] : b;
      state.setValue(keyPath(), interpolateCubic(before, a, b, after, t));
      return;
    }
    case CalculationMode::Linear:
    case CalculationMode::Paced:
      state.setValue(keyPath(), interpolate(a, b, t));
      return;
  }
}

}  // namespace platform
