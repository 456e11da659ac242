/*
 * Holds what recognizers share: the touches they follow, their state and the actions they send.
 * State changes pass through setState, which hands them to the arena when there is one and
 * otherwise applies them at once; applyState stores the state and sends the actions. reset clears
 * touches and state for a new gesture without sending anything.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "internal/GestureArena.h"
#include "platform/core/Assert.h"
#include "platform/ui/View.h"

namespace platform {

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) return;
  if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Cancelled);
  } else if (state() == GestureRecognizerState::Possible) {
    setState(GestureRecognizerState::Failed);
  }
  // Cleared after the state change, so actions run by setState can still read the touch locations.
  touches_.clear();
}

void GestureRecognizer::requireGestureRecognizerToFail(
    const std::shared_ptr<GestureRecognizer>& other) {
  requiredToFail_.push_back(other);
}

// The requirement can come from the list, from this recognizer's delegate or from the other's. A
// listed recognizer that has died locks to null and matches nothing, and a delegate without an
// answer counts as no.
bool GestureRecognizer::requiresToFail(GestureRecognizer& other) {
  if (std::any_of(requiredToFail_.begin(), requiredToFail_.end(),
                  [&](const auto& weak) { return weak.lock().get() == &other; })) {
    return true;
  }
  const auto mine = delegate();
  if (mine && mine->gestureRecognizerShouldRequireFailureOf(*this, other).value_or(false)) {
    return true;
  }
  const auto theirs = other.delegate();
  return theirs && theirs->gestureRecognizerShouldBeRequiredToFailBy(other, *this).value_or(false);
}

// The average of the tracked touches: (10, 20) and (30, 40) give (20, 30). The early return avoids
// dividing by zero.
Point GestureRecognizer::locationInView(const View* view) const {
  if (touches_.empty()) return {};
  Point sum{0, 0};
  for (const auto& touch : touches_) {
    const Point p = touch->locationInView(view);
    sum.x += p.x;
    sum.y += p.y;
  }
  const auto count = static_cast<float>(touches_.size());
  return {sum.x / count, sum.y / count};
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
  PLATFORM_ASSERT(index < touches_.size(), "no such touch");
  return touches_[index]->locationInView(view);
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const Event& /*event*/) {
  for (const auto& touch : touches) {
    // A touch listed twice would count twice in the average location.
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) {
      touches_.push_back(touch);
    }
  }
}

void GestureRecognizer::touchesMoved(const TouchSet& /*touches*/, const Event& /*event*/) {}

// Ended touches stay in the list, so they still count in locationInView until reset, ignoreTouch
// or disabling removes them.
void GestureRecognizer::touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {}

void GestureRecognizer::touchesCancelled(const TouchSet& /*touches*/, const Event& /*event*/) {
  if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Cancelled);
  } else if (state() == GestureRecognizerState::Possible) {
    setState(GestureRecognizerState::Failed);
  }
}

void GestureRecognizer::reset() {
  touches_.clear();
  pendingState_.reset();
  // Set directly, not through setState, so the arena is not asked.
  state_.set(GestureRecognizerState::Possible);
}

void GestureRecognizer::ignoreTouch(const Touch& touch) {
  std::erase_if(touches_, [&](const auto& tracked) { return tracked.get() == &touch; });
}

void GestureRecognizer::setState(GestureRecognizerState state) {
  if (auto arena = arena_.lock()) {
    arena->request(*this, state);
  } else {
    applyState(state);
  }
}

void GestureRecognizer::applyState(GestureRecognizerState state) {
  // Stored before the actions run, so they read the new state. Cancelled is sent to them too;
  // Failed and Possible are not.
  state_.set(state);
  if (state != GestureRecognizerState::Failed && state != GestureRecognizerState::Possible) {
    sendActions();
  }
}

// Hands the pending state over once: a second call returns nothing unless another was stored in
// between.
std::optional<GestureRecognizerState> GestureRecognizer::takePendingState() {
  auto pending = pendingState_;
  pendingState_.reset();
  return pending;
}

void GestureRecognizer::sendActions() {
  // A copy, so an action may change the list while it is being walked.
  const auto actions = actions_;
  for (const auto& action : actions) action(*this);
}

}  // namespace platform
