/*
 * Recognizes a long press with a run loop timer started on touch down. The timer moves the
 * recognizer from Possible to Began; too much movement or an early lift cancels it and fails the
 * gesture.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

namespace platform {

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  GestureRecognizer::touchesBegan(touches, event);
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  timer_ = RunLoop::main().postAfter(minimumPressDuration_, [weak] {
    // The recognizer may be gone or may have left Possible by the time the timer fires.
    auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
    if (self && self->state() == GestureRecognizerState::Possible) {
      self->setState(GestureRecognizerState::Began);
    }
  });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& /*event*/) {
  // Once begun, a move of any distance is a change; the movement limit applies only before that.
  if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Changed);
    return;
  }
  for (const auto& touch : touches) {
    const Point now = touch->locationInView(nullptr);
    const Point start = touch->startLocationInView(nullptr);
    // Measured from the touch's start, not its last place. With a limit of 10, an offset of (6, 8)
    // is exactly 10 and passes, while (8, 8) fails.
    if (std::hypot(now.x - start.x, now.y - start.y) > allowableMovement_) {
      timer_.cancel();
      setState(GestureRecognizerState::Failed);
      return;
    }
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {
  timer_.cancel();
  if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Ended);
  } else if (state() == GestureRecognizerState::Possible) {
    setState(GestureRecognizerState::Failed);
  }
}

void LongPressGestureRecognizer::reset() {
  // A timer left over from this press could otherwise begin the next one too early.
  timer_.cancel();
  GestureRecognizer::reset();
}

}  // namespace platform
