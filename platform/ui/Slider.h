#pragma once

#include "platform/ui/Control.h"

namespace platform {

class SliderClass : public ViewClass {
 public:
  static const SliderClass& shared();
  std::string_view name() const override { return "Slider"; }
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
  bool drawsContent() const override { return true; }
};

// A value between a minimum and a maximum set by dragging the thumb along the width; sends
// value-changed while dragging when continuous, else once at the end.
class Slider : public Control {
 public:
  static constexpr float kThumbDiameter = 23;

  const ViewClass& metadata() const override { return SliderClass::shared(); }

  float value() const { return value_; }
  // Clamped to the range; programmatic changes send nothing.
  void setValue(float value, bool animated = false);
  float minimumValue() const { return minimum_; }
  void setMinimumValue(float minimum);
  float maximumValue() const { return maximum_; }
  void setMaximumValue(float maximum);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }

  Size sizeThatFits(Size size) const override { return {size.width, kThumbDiameter}; }
  bool beginTrackingWithTouch(const Touch& touch, const Event& event) override;
  bool continueTrackingWithTouch(const Touch& touch, const Event& event) override;
  void endTrackingWithTouch(const Touch* touch, const Event* event) override;
  void drawRect(const Rect& rect) override;

 protected:
  void stateDidChange() override { setNeedsDisplay(); }

 private:
  void moveThumbTo(const Touch& touch);

  float value_ = 0;
  float minimum_ = 0;
  float maximum_ = 1;
  bool continuous_ = true;
  bool changedSinceReport_ = false;
};

}  // namespace platform
