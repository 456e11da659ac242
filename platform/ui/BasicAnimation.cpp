/*
 * Sets a layer property part way between two values, the model value in the state standing in for
 * a missing end.
 */
#include "platform/ui/BasicAnimation.h"

namespace platform {

std::shared_ptr<BasicAnimation> BasicAnimation::withKeyPath(std::string keyPath) {
  return std::make_shared<BasicAnimation>(std::move(keyPath));
}

std::shared_ptr<Animation> BasicAnimation::copy() const {
  return std::make_shared<BasicAnimation>(*this);
}

void BasicAnimation::applyProgress(float progress, LayerState& state) const {
  // A state without a value for this key path is left untouched.
  const std::optional<AnimationValue> model = state.value(keyPath());
  if (!model) return;
  const AnimationValue from = from_.value_or(*model);
  const AnimationValue to = to_.value_or(*model);
  state.setValue(keyPath(), interpolate(from, to, progress));
}

}  // namespace platform
