#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace platform {

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  GestureRecognizer::touchesBegan(touches, event);
  if (numberOfTouches() > 1) setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& /*event*/) {
  for (const auto& touch : touches) {
    const Point now = touch->locationInView(nullptr);
    const Point start = touch->startLocationInView(nullptr);
    if (std::hypot(now.x - start.x, now.y - start.y) > kAllowableMovement) {
      setState(GestureRecognizerState::Failed);
      return;
    }
  }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {
  if (state() == GestureRecognizerState::Possible) setState(kGestureRecognizerStateRecognized);
}

}  // namespace platform
