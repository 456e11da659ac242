#include "platform/ui/Switch.h"

namespace platform {

const SwitchClass& SwitchClass::shared() {
  static const SwitchClass metadata;
  return metadata;
}

void Switch::setOn(bool on, bool /*animated*/) {
  on_ = on;
  setNeedsDisplay();
}

void Switch::endTrackingWithTouch(const Touch* /*touch*/, const Event* /*event*/) {
  if (!isTouchInside()) return;
  setOn(!on_, true);
  sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace platform
