#include "App/Classes/UI/CheckboxButton.h"

#include "App/Classes/UI/AppResources.h"

void CheckboxButton::setUp(const platform::Rect& frame) {
  Button::setUp(frame);
  checkedImage_ = AppImageNamed("btn_check_on");
  uncheckedImage_ = AppImageNamed("btn_check_off");
  setImage(uncheckedImage_, platform::ControlStateNormal);
}

void CheckboxButton::setChecked(bool checked) {
  checked_ = checked;
  setImage(checked ? checkedImage_ : uncheckedImage_, platform::ControlStateNormal);
}

platform::Size CheckboxButton::sizeThatFits(platform::Size /*size*/) const {
  return checkedImage_ ? checkedImage_->size() : platform::Size{};
}
