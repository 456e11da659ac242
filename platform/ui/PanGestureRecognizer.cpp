/*
 * Turns the touches' common location into a translation and a velocity, and drives the gesture's
 * state from them. The first touch sets the origin, each move updates the current point and the
 * velocity, and passing the slop with enough fingers begins the gesture. Points are kept in window
 * space and mapped into a view only when asked for, so a view that moves during the gesture does
 * not disturb them.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"

namespace platform {

namespace {

// A vector mapped through a view's transform from window space (without translation).
Point deltaFromWindow(Point delta, const View* view) {
  if (!view) return delta;
  // Mapping the origin too and subtracting it cancels the translation. For a view at (100, 50)
  // drawn at double size, a window delta of (10, 0) maps to (-45, -25) minus (-50, -25), which is
  // (5, 0).
  const Point a = view->convertPointFromView({0, 0}, nullptr);
  const Point b = view->convertPointFromView(delta, nullptr);
  return {b.x - a.x, b.y - a.y};
}

}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
  return deltaFromWindow({current_.x - origin_.x, current_.y - origin_.y}, view);
}

Point PanGestureRecognizer::windowDelta(Point delta, const View* view) const {
  if (!view) return delta;
  const Point a = view->convertPointToView({0, 0}, nullptr);
  const Point b = view->convertPointToView(delta, nullptr);
  return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  const Point inWindow = windowDelta(translation, view);
  // Moves the origin and not the current point: with the finger at (50, 80) a translation of (0,
  // 10) puts the origin at (50, 70).
  origin_ = {current_.x - inWindow.x, current_.y - inWindow.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  return deltaFromWindow(velocity_, view);
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  // Asked before the base class takes in the new touches, since the count includes them
  // afterwards.
  const bool first = numberOfTouches() == 0;
  GestureRecognizer::touchesBegan(touches, event);
  if (numberOfTouches() > maximumTouches_) {
    if (state() == GestureRecognizerState::Possible) {
      setState(GestureRecognizerState::Failed);
    } else {
      for (const auto& touch : touches) ignoreTouch(*touch);
    }
    return;
  }
  if (!first) return;
  origin_ = current_ = locationInView(nullptr);
  velocity_ = {0, 0};
  lastTimestamp_ = event.timestamp();
}

void PanGestureRecognizer::touchesMoved(const TouchSet& /*touches*/, const Event& event) {
  const Point location = locationInView(nullptr);
  const double elapsed = event.timestamp() - lastTimestamp_;
  // Two samples with the same timestamp would divide by zero; the earlier velocity stays.
  if (elapsed > 0) {
    velocity_ = {static_cast<float>((location.x - current_.x) / elapsed),
                 static_cast<float>((location.y - current_.y) / elapsed)};
  }
  current_ = location;
  lastTimestamp_ = event.timestamp();
  switch (state()) {
    case GestureRecognizerState::Possible: {
      const Point moved = translationInView(nullptr);
      // Distance counts in a straight line: a move of (6, 8) is 10 points long and just reaches
      // the slop.
      if (numberOfTouches() >= minimumTouches_ && std::hypot(moved.x, moved.y) >= kSlop) {
        setState(GestureRecognizerState::Began);
      }
      break;
    }
    case GestureRecognizerState::Began:
    case GestureRecognizerState::Changed:
      setState(GestureRecognizerState::Changed);
      break;
    default:
      break;
  }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {
  if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Ended);
  } else if (state() == GestureRecognizerState::Possible) {
    setState(GestureRecognizerState::Failed);
  }
}

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  origin_ = current_ = velocity_ = {0, 0};
}

}  // namespace platform
