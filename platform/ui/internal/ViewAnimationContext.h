#pragma once

// The open view animation blocks (main thread only), innermost last.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/AnimationDelegate.h"
#include "platform/ui/View.h"

namespace platform {

// Calls the block's completion once every animation it made has stopped.
class ViewAnimationCompletion final : public AnimationDelegate,
                                      public std::enable_shared_from_this<ViewAnimationCompletion> {
 public:
  explicit ViewAnimationCompletion(std::function<void(bool)> completion)
      : completion_(std::move(completion)) {}

  void animationStarted() { ++pending_; }
  void animationDidStop(Animation& animation, bool finished) override;
  // No more animations will be added; completes on the next run loop turn if none were.
  void seal();

 private:
  void fireIfDone();

  std::function<void(bool)> completion_;
  int pending_ = 0;
  bool finished_ = true;
  bool sealed_ = false;
  bool fired_ = false;
};

struct ViewAnimationContext {
  double duration = 0.2;
  double delay = 0;
  std::uint32_t options = 0;
  std::shared_ptr<ViewAnimationCompletion> completion;
};

std::vector<ViewAnimationContext>& viewAnimationContexts();
bool& viewAnimationsEnabled();

}  // namespace platform
