/*
 * Supplies the old picture and the progress of a cross-fade to the layer state; copies share the
 * same start image.
 */
#include "platform/ui/Transition.h"

namespace platform {

std::shared_ptr<Transition> Transition::fade() {
  return std::make_shared<Transition>();
}

std::shared_ptr<Animation> Transition::copy() const {
  return std::make_shared<Transition>(*this);
}

void Transition::applyProgress(float progress, LayerState& state) const {
  state.transitionFrom = startContents_;
  state.transitionProgress = progress;
}

}  // namespace platform
