/*
 * Builds checkbox rows and reports changes of their state. Both factories end in the longer
 * overload; afterwards setChecked is the path that informs the delegate.
 */
#include "ui-toolkit/content-views/VELCheckboxContentViewObject.h"

#include <utility>

#include "ui-toolkit/content-views/VELCheckboxContentView.h"

std::shared_ptr<VELCheckboxContentViewObject> VELCheckboxContentViewObject::objectWithText(
    std::optional<std::string> text, bool checked, std::int32_t elementID) {
  return objectWithText(std::move(text), std::nullopt, checked, elementID);
}

std::shared_ptr<VELCheckboxContentViewObject> VELCheckboxContentViewObject::objectWithText(
    std::optional<std::string> text, std::optional<std::string> detailText, bool checked,
    std::int32_t elementID) {
  auto object =
      std::make_shared<VELCheckboxContentViewObject>(std::move(text), std::move(detailText));
  // Written directly, as a new object has no delegate to tell.
  object->checked_ = checked;
  object->elementID_ = elementID;
  return object;
}

const LMClass& VELCheckboxContentViewObject::classObject() {
  static const LMClass cls("VELCheckboxContentViewObject",
                           &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELCheckboxContentViewObject::contentViewClass() const {
  return VELCheckboxContentViewClass::shared();
}

void VELCheckboxContentViewObject::setChecked(bool checked) {
  if (checked == checked_) return;
  // Stored before the call, so a delegate that reads isChecked sees the new value, and setting the
  // same value again from there stops at the check above.
  checked_ = checked;
  // The lock keeps the delegate alive during the call; if it is gone, only the state changes.
  if (const auto delegate = delegate_.lock()) delegate->checkboxObject(*this, checked);
}
