#pragma once

#include <memory>

namespace platform {

class Animation;

class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(Animation& /*animation*/) {}
  // finished is false when the animation was removed or replaced before its end.
  virtual void animationDidStop(Animation& /*animation*/, bool /*finished*/) {}
};

// An animation holds its delegate strongly; this one passes the news on to a delegate held
// weakly, so that an animation that never ends keeps nothing alive.
class WeakAnimationDelegate final : public AnimationDelegate {
 public:
  explicit WeakAnimationDelegate(std::weak_ptr<AnimationDelegate> target)
      : target_(std::move(target)) {}
  void animationDidStart(Animation& animation) override {
    if (const auto target = target_.lock()) target->animationDidStart(animation);
  }
  void animationDidStop(Animation& animation, bool finished) override {
    if (const auto target = target_.lock()) target->animationDidStop(animation, finished);
  }

 private:
  std::weak_ptr<AnimationDelegate> target_;
};

}  // namespace platform
