/*
 * Counts a block's running animations and reports once, true only if none of them stopped
 * unfinished.
 */
#include "ViewAnimationContext.h"

#include "platform/core/RunLoop.h"

namespace platform {

void ViewAnimationCompletion::animationDidStop(Animation& /*animation*/, bool finished) {
  finished_ = finished_ && finished;
  --pending_;
  fireIfDone();
}

void ViewAnimationCompletion::seal() {
  sealed_ = true;
  if (pending_ > 0) return;
  // Nothing animated: the completion still comes, asynchronously, as finished.
  RunLoop::main().post([self = shared_from_this()] { self->fireIfDone(); });
}

void ViewAnimationCompletion::fireIfDone() {
  // The count can fall to zero while the block is still adding animations, so nothing fires before
  // seal(); fired_ then keeps the report to one call.
  if (!sealed_ || pending_ > 0 || fired_) return;
  fired_ = true;
  if (completion_) completion_(finished_);
}

std::vector<ViewAnimationContext>& viewAnimationContexts() {
  static std::vector<ViewAnimationContext> contexts;
  return contexts;
}

bool& viewAnimationsEnabled() {
  static bool enabled = true;
  return enabled;
}

}  // namespace platform
