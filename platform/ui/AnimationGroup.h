#pragma once

#include <vector>

#include "platform/ui/Animation.h"

namespace platform {

// Runs its animations on its own timeline; they are cut at the group's end.
class AnimationGroup final : public Animation {
 public:
  static std::shared_ptr<AnimationGroup> make();
  AnimationGroup() = default;

  std::shared_ptr<Animation> copy() const override;

  const std::vector<std::shared_ptr<Animation>>& animations() const { return animations_; }
  void setAnimations(std::vector<std::shared_ptr<Animation>> animations) {
    animations_ = std::move(animations);
  }

 protected:
  void applyProgress(float progress, LayerState& state) const override;

 private:
  std::vector<std::shared_ptr<Animation>> animations_;
};

}  // namespace platform
