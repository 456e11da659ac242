#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Begins when a finger stays down, within the allowable movement, for the minimum duration
// (measured on the run loop's clock); moves after that are changes.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
  float allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(float points) { allowableMovement_ = points; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  double minimumPressDuration_ = 0.5;
  float allowableMovement_ = 10;
  TaskHandle timer_;
};

}  // namespace platform
