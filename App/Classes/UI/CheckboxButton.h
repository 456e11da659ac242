#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/Button.h"

// A check box drawn by two images. It does not wire its own taps: a screen adds toggle() as an
// action or sets checked itself. Made with View::make<CheckboxButton>().
class CheckboxButton : public platform::Button {
 public:
  CheckboxButton() : platform::Button(platform::ButtonType::Custom) {}
  void setUp(const platform::Rect& frame) override;

  bool checked() const { return checked_; }
  void setChecked(bool checked);
  void toggle() { setChecked(!checked_); }
  // The named action "toggle:", so that a control can send it to the check box.
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

  // The checked image's size, whatever is offered.
  platform::Size sizeThatFits(platform::Size size) const override;

 private:
  std::shared_ptr<const platform::Image> checkedImage_;
  std::shared_ptr<const platform::Image> uncheckedImage_;
  bool checked_ = false;
};
