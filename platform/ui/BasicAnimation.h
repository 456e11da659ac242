/*
 * Declares an animation of one key path between two optional ends, which applyProgress blends into
 * a layer state.
 */
#pragma once

#include <optional>

#include "platform/ui/PropertyAnimation.h"

namespace platform {

// From one value to another; a missing end is the layer's model value.
class BasicAnimation final : public PropertyAnimation {
 public:
  static std::shared_ptr<BasicAnimation> withKeyPath(std::string keyPath);
  explicit BasicAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}

  std::shared_ptr<Animation> copy() const override;

  const std::optional<AnimationValue>& fromValue() const { return from_; }
  // Passing nullopt clears the end, so applyProgress again takes the value it finds in the state
  // it is given. The same holds for setToValue.
  void setFromValue(std::optional<AnimationValue> value) { from_ = std::move(value); }
  const std::optional<AnimationValue>& toValue() const { return to_; }
  void setToValue(std::optional<AnimationValue> value) { to_ = std::move(value); }

 protected:
  void applyProgress(float progress, LayerState& state) const override;

 private:
  std::optional<AnimationValue> from_;
  std::optional<AnimationValue> to_;
};

}  // namespace platform
