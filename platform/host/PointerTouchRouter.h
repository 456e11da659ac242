#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/Point.h"
#include "platform/ui/Screen.h"

namespace platform {

class Window;

// Turns a mouse into touches: a press starts a touch in the topmost window of the screen that
// has a view under the pointer, drags move that touch and the release ends it, each in the
// window's own space. The wheel scrolls what lies under the pointer. Points are in screen
// points. Main thread only.
class PointerTouchRouter {
 public:
  explicit PointerTouchRouter(std::shared_ptr<Screen> screen) : screen_(std::move(screen)) {}

  // Answers whether a window took the touch.
  bool press(Point screenPoint);
  void drag(Point screenPoint);
  void release(Point screenPoint);
  // The pointer left the program (a grab was broken): the touch is cancelled.
  void cancel();
  // The wheel or a touchpad moved content under the pointer by delta (screen space; a positive y
  // brings what lies below the pointer into view). Answers whether a scroll view moved.
  bool scroll(Point screenPoint, Point screenDelta);

  bool isTouching() const { return !window_.expired(); }

 private:
  std::shared_ptr<Screen> screen_;
  std::weak_ptr<Window> window_;
  std::int32_t identifier_ = 0;
  Point last_;  // in the window's space
};

}  // namespace platform
