/*
 * Maps a time on the parent's timeline to eased progress and passes it to the subclass through
 * applyProgress, or does nothing when the animation has no effect then.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"

namespace platform {

double currentMediaTime() {
  return Clock::shared()->uptime();
}

double Animation::activeDuration() const {
  // Counts below 1, including the default 0, still play one full cycle. A duration of 0.25
  // repeated 3 times with autoreverse lasts 1.5 seconds.
  const double cycles = std::max(1.0f, repeatCount_);
  return effectiveDuration() * cycles * (autoreverses_ ? 2 : 1);
}

std::optional<float> Animation::progressAt(double parentTime) const {
  const double local = parentTime - beginTime_;
  const double total = activeDuration();
  const bool backwards = fillMode_ == FillMode::Backwards || fillMode_ == FillMode::Both;
  const bool forwards = fillMode_ == FillMode::Forwards || fillMode_ == FillMode::Both;
  const double duration = effectiveDuration();
  const double cycleLength = autoreverses_ ? 2 * duration : duration;
  double raw = 0;
  if (local < 0) {
    if (!backwards) return std::nullopt;
  } else if (local >= total) {
    if (!forwards) return std::nullopt;
    // An autoreversing animation finishes back at its start, so a forwards fill holds 0 there.
    raw = autoreverses_ ? 0 : 1;
  } else {
    const double inCycle = std::fmod(local, cycleLength);
    // Past the duration the way back begins: with a duration of 1, 1.5 seconds into the cycle
    // gives 0.5.
    raw = inCycle <= duration ? inCycle / duration : 2 - inCycle / duration;
  }
  const auto progress = static_cast<float>(raw);
  return timingFunction_ ? timingFunction_->evaluate(progress) : progress;
}

void Animation::applyAt(double parentTime, LayerState& state) const {
  if (const std::optional<float> progress = progressAt(parentTime)) applyProgress(*progress, state);
}

}  // namespace platform
