/*
 * Keeps a checked flag and the button's image in step: setUp loads both images, and setChecked
 * picks one of them. A toggle arrives by direct call or as a named action through performAction.
 */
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

namespace {

constexpr std::string_view kToggleAction = "toggle:";

}  // namespace

bool CheckboxButton::canPerformAction(std::string_view action,
                                      const platform::Responder* sender) const {
  // Other actions get the plain button's answer.
  return action == kToggleAction || Button::canPerformAction(action, sender);
}

void CheckboxButton::performAction(std::string_view action, platform::Responder* sender) {
  if (action == kToggleAction) {
    toggle();
    return;
  }
  Button::performAction(action, sender);
}

// Zero until setUp has loaded the checked image, so size the box after that.
platform::Size CheckboxButton::sizeThatFits(platform::Size /*size*/) const {
  return checkedImage_ ? checkedImage_->size() : platform::Size{};
}
