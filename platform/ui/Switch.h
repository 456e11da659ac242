/*
 * Declares a fixed-size control that holds a bool and an optional colour for the on state. Its
 * size answers all come from kSize, which the drawing uses too, so layout and appearance stay in
 * step.
 */
#pragma once

#include <optional>

#include "platform/gfx/Color.h"
#include "platform/ui/Control.h"

namespace platform {

class SwitchClass : public ViewClass {
 public:
  static const SwitchClass& shared();
  std::string_view name() const override { return "Switch"; }
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
  bool drawsContent() const override { return true; }
};

// An on/off control of fixed size; a touch lifted inside flips it and sends value-changed.
class Switch : public Control {
 public:
  static constexpr Size kSize{51, 31};

  const ViewClass& metadata() const override { return SwitchClass::shared(); }

  bool isOn() const { return on_; }
  // Programmatic: sends nothing.
  void setOn(bool on, bool animated = false);
  // Empty means that drawing falls back to the standard on colour.
  const std::optional<Color>& onTintColor() const { return onTintColor_; }
  void setOnTintColor(std::optional<Color> color);

  // The offered size is ignored; the switch does not stretch.
  Size sizeThatFits(Size /*size*/) const override { return kSize; }
  Size intrinsicContentSize() const override { return kSize; }
  void endTrackingWithTouch(const Touch* touch, const Event* event) override;
  void drawRect(const Rect& rect) override;

 protected:
  // Needed because drawRect fades a disabled switch.
  void stateDidChange() override { setNeedsDisplay(); }

 private:
  bool on_ = false;
  std::optional<Color> onTintColor_;
};

}  // namespace platform
