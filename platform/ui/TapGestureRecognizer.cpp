/*
 * Counts finger lifts until tapsRequired_ is reached. Each lift in touchesEnded raises taps_ and,
 * while more are wanted, starts a timer that fails the gesture; the next touchesBegan cancels that
 * timer. reset() clears the count and the timer, so the next gesture starts from zero.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

#include "internal/PointDistance.h"

namespace platform {

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  timer_.cancel();
  // The lifted fingers of earlier taps are no longer this gesture's.
  const TouchSet tracked = trackedTouches();
  for (const auto& touch : tracked) {
    if (touch->phase() == TouchPhase::Ended) ignoreTouch(*touch);
  }
  GestureRecognizer::touchesBegan(touches, event);
  if (numberOfTouches() > 1) {
    setState(GestureRecognizerState::Failed);
    return;
  }
  // Set by the first tap alone, so continuesWithTouch measures later taps from one fixed point and
  // small offsets cannot add up from tap to tap.
  if (taps_ == 0) firstTap_ = touches.front()->locationInView(nullptr);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& /*event*/) {
  for (const auto& touch : touches) {
    if (pointDistance(touch->locationInView(nullptr), touch->startLocationInView(nullptr)) >
        kAllowableMovement) {
      setState(GestureRecognizerState::Failed);
      return;
    }
  }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {
  if (state() != GestureRecognizerState::Possible) return;
  if (++taps_ >= tapsRequired_) {
    setState(kGestureRecognizerStateRecognized);
    return;
  }
  // The task holds the recognizer weakly, so a pending timer does not keep it alive. The state is
  // checked again when the task runs, as the gesture may have ended by then.
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  timer_ = RunLoop::main().postAfter(Touch::kMultiTapInterval, [weak] {
    auto self = weak.lock();
    if (self && self->state() == GestureRecognizerState::Possible) {
      static_cast<TapGestureRecognizer&>(*self).setState(GestureRecognizerState::Failed);
    }
  });
}

void TapGestureRecognizer::reset() {
  timer_.cancel();
  taps_ = 0;
  GestureRecognizer::reset();
}

bool TapGestureRecognizer::awaitsMoreTouches() const {
  return state() == GestureRecognizerState::Possible && taps_ > 0 && taps_ < tapsRequired_;
}

bool TapGestureRecognizer::continuesWithTouch(const Touch& touch) const {
  return pointDistance(touch.locationInView(nullptr), firstTap_) <= Touch::kMultiTapDistance;
}

}  // namespace platform
