/*
 * Plays child animations on the group's own clock, which applyProgress derives from its eased
 * progress.
 */
#include "platform/ui/AnimationGroup.h"

namespace platform {

std::shared_ptr<AnimationGroup> AnimationGroup::make() {
  return std::make_shared<AnimationGroup>();
}

std::shared_ptr<Animation> AnimationGroup::copy() const {
  auto group = std::make_shared<AnimationGroup>(*this);
  // Copying the vector shares the children, so they are copied too and later changes to the
  // originals don't reach this group.
  for (auto& animation : group->animations_) animation = animation->copy();
  return group;
}

void AnimationGroup::applyProgress(float progress, LayerState& state) const {
  const double localTime = progress * effectiveDuration();
  for (const auto& animation : animations_) animation->applyAt(localTime, state);
}

}  // namespace platform
