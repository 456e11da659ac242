/*
 * Turns a touch's stored window points into a view's coordinates and records each new phase as it
 * arrives; the window and view are held weakly, so a touch keeps neither alive.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/Window.h"

namespace platform {

Touch::Touch(std::int32_t identifier, std::shared_ptr<Window> window, std::shared_ptr<View> view,
             Point location, double timestamp)
    : identifier_(identifier),
      window_(window),
      view_(view),
      startLocation_(location),
      location_(location),
      previousLocation_(location),
      timestamp_(timestamp) {}

Point Touch::convert(Point windowPoint, const View* view) const {
  const auto window = window_.lock();
  // Once the window is gone, the point comes back unconverted.
  if (!view || !window) return windowPoint;
  return view->convertPointFromView(windowPoint, window.get());
}

Point Touch::locationInView(const View* view) const {
  return convert(location_, view);
}

Point Touch::previousLocationInView(const View* view) const {
  return convert(previousLocation_, view);
}

void Touch::update(TouchPhase phase, Point location, double timestamp) {
  phase_ = phase;
  // The old location has to be saved before it is overwritten.
  previousLocation_ = location_;
  location_ = location;
  timestamp_ = timestamp;
}

}  // namespace platform
