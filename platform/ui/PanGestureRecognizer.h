#pragma once

#include <cstdint>
#include <limits>

#include "platform/gfx/Point.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Recognizes fingers dragged past the platform's slop; reports translation and velocity (of
// their centroid). More fingers than the maximum fail it before it begins; further fingers
// after that are not followed.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  // Movement below this stays a possible tap.
  static constexpr float kSlop = 10;

  std::size_t minimumNumberOfTouches() const { return minimumTouches_; }
  void setMinimumNumberOfTouches(std::size_t touches) { minimumTouches_ = touches; }
  std::size_t maximumNumberOfTouches() const { return maximumTouches_; }
  void setMaximumNumberOfTouches(std::size_t touches) { maximumTouches_ = touches; }

  // In the coordinates of the view (null: the window), since the touch came down or since the
  // last setTranslation.
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second, from the latest two samples.
  Point velocityInView(const View* view) const;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  Point windowDelta(Point delta, const View* view) const;

  Point origin_;    // window space
  Point current_;   // window space
  Point velocity_;  // window space
  double lastTimestamp_ = 0;
  std::size_t minimumTouches_ = 1;
  std::size_t maximumTouches_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace platform
