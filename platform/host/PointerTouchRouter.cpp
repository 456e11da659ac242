/*
 * Press, drag, release and cancel share one weak window reference, which is the whole touch state:
 * later points go to the window that took the press, even once the pointer is outside it. If that
 * window is freed, they do nothing and a new press may start. Scrolling keeps no state and finds
 * its window afresh.
 */
#include "platform/host/PointerTouchRouter.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

Point toWindow(const Window& window, Point screenPoint) {
  return window.transformToScreen().inverted().apply(screenPoint);
}

}  // namespace

bool PointerTouchRouter::press(Point screenPoint) {
  // A press while a touch is down (a second button) starts nothing new.
  if (isTouching()) return false;
  const auto windows = screen_->windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const auto& window = *it;
    const Point point = toWindow(*window, screenPoint);
    if (!window->hitTest(point)) continue;
    // Set before the touch is sent, so a handler already finds isTouching() true.
    window_ = window;
    last_ = point;
    ++identifier_;
    window->sendTouch(identifier_, TouchPhase::Began, point);
    return true;
  }
  return false;
}

void PointerTouchRouter::drag(Point screenPoint) {
  if (const auto window = window_.lock()) {
    last_ = toWindow(*window, screenPoint);
    window->sendTouch(identifier_, TouchPhase::Moved, last_);
  }
}

void PointerTouchRouter::release(Point screenPoint) {
  if (const auto window = window_.lock()) {
    // Cleared first, so a press made while handling the end can start a touch that survives.
    window_.reset();
    window->sendTouch(identifier_, TouchPhase::Ended, toWindow(*window, screenPoint));
  }
}

void PointerTouchRouter::cancel() {
  if (const auto window = window_.lock()) {
    window_.reset();
    window->sendTouch(identifier_, TouchPhase::Cancelled, last_);
  }
}

bool PointerTouchRouter::scroll(Point screenPoint, Point screenDelta) {
  const auto windows = screen_->windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const auto& window = *it;
    const Point point = toWindow(*window, screenPoint);
    if (!window->hitTest(point)) continue;
    // Converting both ends cancels the window's offset: at x 100 and double scale, 300 and 310
    // become 100 and 105, a delta of 5.
    const Point beyond =
        toWindow(*window, {screenPoint.x + screenDelta.x, screenPoint.y + screenDelta.y});
    // The topmost window under the pointer takes the wheel, as it would a touch.
    return ScrollView::scrollWheel(*window, point, {beyond.x - point.x, beyond.y - point.y});
  }
  return false;
}

}  // namespace platform
