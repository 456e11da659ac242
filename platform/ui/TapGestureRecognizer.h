#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Recognizes when a finger lifts near where it came down.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  // How far a finger may wander before it is no longer a tap.
  static constexpr float kAllowableMovement = 10;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
};

}  // namespace platform
