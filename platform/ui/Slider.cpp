#include "platform/ui/Slider.h"

#include <algorithm>

namespace platform {

const SliderClass& SliderClass::shared() {
  static const SliderClass metadata;
  return metadata;
}

void Slider::setValue(float value, bool /*animated*/) {
  value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  setNeedsDisplay();
}

void Slider::setMinimumValue(float minimum) {
  minimum_ = minimum;
  setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
  maximum_ = maximum;
  setValue(value_);
}

void Slider::moveThumbTo(const Touch& touch) {
  const float track = bounds().width() - kThumbDiameter;
  if (track <= 0) return;
  const float x = touch.locationInView(this).x - bounds().minX() - kThumbDiameter / 2;
  const float fraction = std::clamp(x / track, 0.0f, 1.0f);
  const float before = value_;
  setValue(minimum_ + fraction * (maximum_ - minimum_));
  if (value_ == before) return;
  changedSinceReport_ = true;
  if (continuous_) {
    changedSinceReport_ = false;
    sendActionsForControlEvents(ControlEventValueChanged);
  }
}

bool Slider::beginTrackingWithTouch(const Touch& touch, const Event& /*event*/) {
  moveThumbTo(touch);
  return true;
}

bool Slider::continueTrackingWithTouch(const Touch& touch, const Event& /*event*/) {
  moveThumbTo(touch);
  return true;
}

void Slider::endTrackingWithTouch(const Touch* /*touch*/, const Event* /*event*/) {
  if (!changedSinceReport_) return;
  changedSinceReport_ = false;
  sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace platform
