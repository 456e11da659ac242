#pragma once

#include "platform/ui/Animation.h"

namespace platform {

// A cross-fade from what the layer showed when the transition was added to its contents now.
class Transition final : public Animation {
 public:
  static std::shared_ptr<Transition> fade();
  Transition() = default;

  std::shared_ptr<Animation> copy() const override;

  // Set by the layer when the transition is added.
  void setStartContents(std::shared_ptr<const Image> contents) {
    startContents_ = std::move(contents);
  }

 protected:
  void applyProgress(float progress, LayerState& state) const override;

 private:
  std::shared_ptr<const Image> startContents_;
};

}  // namespace platform
