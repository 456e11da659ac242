#pragma once

#include <memory>
#include <optional>

#include "platform/ui/AnimationDelegate.h"
#include "platform/ui/LayerState.h"
#include "platform/ui/MediaTimingFunction.h"

namespace platform {

enum class FillMode { Removed, Forwards, Backwards, Both };

// The current time of animations: the shared clock's uptime, in seconds.
double currentMediaTime();

// Timing common to every animation. A layer keeps its own copy of what is added to it.
class Animation {
 public:
  static constexpr double kDefaultDuration = 0.25;

  virtual ~Animation() = default;
  virtual std::shared_ptr<Animation> copy() const = 0;

  // 0 means the default duration.
  double duration() const { return duration_; }
  void setDuration(double duration) { duration_ = duration; }
  double effectiveDuration() const { return duration_ > 0 ? duration_ : kDefaultDuration; }
  // In the parent's time: for an animation added to a layer 0 means "when added", anything
  // else is a media time; inside a group it is seconds after the group starts.
  double beginTime() const { return beginTime_; }
  void setBeginTime(double time) { beginTime_ = time; }
  float repeatCount() const { return repeatCount_; }
  void setRepeatCount(float count) { repeatCount_ = count; }
  bool autoreverses() const { return autoreverses_; }
  void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
  const std::optional<MediaTimingFunction>& timingFunction() const { return timingFunction_; }
  void setTimingFunction(std::optional<MediaTimingFunction> function) {
    timingFunction_ = function;
  }
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
  FillMode fillMode() const { return fillMode_; }
  void setFillMode(FillMode mode) { fillMode_ = mode; }
  // Held strongly, as the platform does, so that a completion handler lives as long as the
  // animation.
  const std::shared_ptr<AnimationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<AnimationDelegate> delegate) { delegate_ = std::move(delegate); }

  // Seconds from the start to the end of all repeats.
  double activeDuration() const;
  // The eased progress at a time of the parent's timeline; empty when the animation has no
  // effect then (before its start or after its end without fill).
  std::optional<float> progressAt(double parentTime) const;
  // Applies the animation at a time of the parent's timeline.
  void applyAt(double parentTime, LayerState& state) const;

 protected:
  Animation() = default;
  Animation(const Animation&) = default;
  Animation& operator=(const Animation&) = default;

  virtual void applyProgress(float progress, LayerState& state) const = 0;

 private:
  double duration_ = 0;
  double beginTime_ = 0;
  float repeatCount_ = 0;
  bool autoreverses_ = false;
  std::optional<MediaTimingFunction> timingFunction_;
  bool removedOnCompletion_ = true;
  FillMode fillMode_ = FillMode::Removed;
  std::shared_ptr<AnimationDelegate> delegate_;
};

}  // namespace platform
