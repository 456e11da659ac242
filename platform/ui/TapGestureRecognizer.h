#pragma once

#include <cstdint>

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Recognizes when a finger lifts near where it came down, as often as the number of taps
// asks: each further tap must come down within the platform's multi-tap interval of the last
// lift and distance of the first tap.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  // How far a finger may wander before it is no longer a tap.
  static constexpr float kAllowableMovement = 10;

  std::int32_t numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(std::int32_t taps) { tapsRequired_ = taps < 1 ? 1 : taps; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;
  bool awaitsMoreTouches() const override;
  bool continuesWithTouch(const Touch& touch) const override;

 private:
  std::int32_t tapsRequired_ = 1;
  std::int32_t taps_ = 0;
  Point firstTap_;  // window space
  TaskHandle timer_;
};

}  // namespace platform
