#pragma once

#include "platform/gfx/Point.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Recognizes a finger dragged past the platform's slop; reports translation and velocity.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  // Movement below this stays a possible tap.
  static constexpr float kSlop = 10;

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
};

}  // namespace platform
