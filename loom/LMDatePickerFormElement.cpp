/*
 * Builds date picker elements and ties them to the cell class that shows them.
 */
#include "loom/LMDatePickerFormElement.h"

#include "loom/LMDatePickerFormElementCell.h"

std::shared_ptr<LMDatePickerFormElement> LMDatePickerFormElement::datePickerElementWithID(
    std::int32_t elementID, std::optional<std::string> labelText, double date,
    platform::DatePickerMode datePickerMode, std::weak_ptr<platform::Responder> didChangeTarget,
    LMFormChangeAction::Selector didChangeSelector) {
  // Only the ID goes through the constructor; the rest is set before the element is handed out, so
  // callers get it complete.
  auto element = std::make_shared<LMDatePickerFormElement>(elementID);
  element->setLabelText(std::move(labelText));
  element->setDate(date);
  element->setDatePickerMode(datePickerMode);
  element->setDidChange({std::move(didChangeTarget), std::move(didChangeSelector)});
  return element;
}

const LMClass& LMDatePickerFormElement::classObject() {
  // LMControlFormElement declares no class record of its own, so the parent is LMFormElement's.
  static const LMClass cls("LMDatePickerFormElement", &LMFormElement::classObject());
  return cls;
}

const platform::TableViewCellClass* LMDatePickerFormElement::cellClass() const {
  return &LMDatePickerFormElementCellClass::shared();
}
