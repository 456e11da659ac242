#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Point.h"

namespace platform {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch down to lift; locations are kept in window space.
class Touch {
 public:
  // Touches that come down within this time and distance of the last tap's lift count on
  // from its tap count.
  static constexpr double kMultiTapInterval = 0.35;
  static constexpr float kMultiTapDistance = 45;

  Touch(std::int32_t identifier, std::shared_ptr<Window> window, std::shared_ptr<View> view,
        Point location, double timestamp);

  std::int32_t identifier() const { return identifier_; }
  TouchPhase phase() const { return phase_; }
  double timestamp() const { return timestamp_; }
  std::int32_t tapCount() const { return tapCount_; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // A null view means the window.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
  Point startLocationInView(const View* view) const { return convert(startLocation_, view); }

  // Dispatch only.
  void update(TouchPhase phase, Point location, double timestamp);
  void setGestureRecognizers(std::vector<std::shared_ptr<GestureRecognizer>> recognizers) {
    gestureRecognizers_ = std::move(recognizers);
  }
  void setTapCount(std::int32_t count) { tapCount_ = count; }
  bool isCancelledForView() const { return cancelledForView_; }
  void setCancelledForView() { cancelledForView_ = true; }
  // Whether the view has seen any phase of this touch.
  bool isDeliveredToView() const { return deliveredToView_; }
  void setDeliveredToView() { deliveredToView_ = true; }
  // The view has not been told that the touch began: a recognizer delays it.
  bool isBeganWithheld() const { return beganWithheld_; }
  void setBeganWithheld(bool withheld) { beganWithheld_ = withheld; }
  // A recognizer's timed delay of the beginning has run out (or the touch ended).
  bool isBeganDelayOver() const { return beganDelayOver_; }
  void setBeganDelayOver() { beganDelayOver_ = true; }

 private:
  Point convert(Point windowPoint, const View* view) const;

  std::int32_t identifier_;
  std::weak_ptr<Window> window_;
  std::weak_ptr<View> view_;
  TouchPhase phase_ = TouchPhase::Began;
  Point startLocation_;
  Point location_;
  Point previousLocation_;
  double timestamp_;
  std::int32_t tapCount_ = 1;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  bool cancelledForView_ = false;
  bool deliveredToView_ = false;
  bool beganWithheld_ = false;
  bool beganDelayOver_ = false;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// A moment of touch input: every touch down at that time.
class Event {
 public:
  Event(double timestamp, TouchSet allTouches)
      : timestamp_(timestamp), allTouches_(std::move(allTouches)) {}
  double timestamp() const { return timestamp_; }
  const TouchSet& allTouches() const { return allTouches_; }

 private:
  double timestamp_;
  TouchSet allTouches_;
};

}  // namespace platform
