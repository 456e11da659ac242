/*
 * Creates switch elements ready for use and links them to the cell class that displays them.
 */
#include "loom/LMSwitchFormElement.h"

#include "loom/LMSwitchFormElementCell.h"

std::shared_ptr<LMSwitchFormElement> LMSwitchFormElement::switchElementWithID(
    std::int32_t elementID, std::optional<std::string> labelText, bool value,
    std::weak_ptr<platform::Responder> didChangeTarget,
    LMFormChangeAction::Selector didChangeSelector) {
  auto element = std::make_shared<LMSwitchFormElement>(elementID);
  element->setLabelText(std::move(labelText));
  element->setValue(value);
  element->setDidChange({std::move(didChangeTarget), std::move(didChangeSelector)});
  return element;
}

const LMClass& LMSwitchFormElement::classObject() {
  // The parent named here is LMFormElement, not the direct C++ base LMControlFormElement.
  static const LMClass cls("LMSwitchFormElement", &LMFormElement::classObject());
  return cls;
}

const platform::TableViewCellClass* LMSwitchFormElement::cellClass() const {
  // Points to a function-local static, so callers must not delete it.
  return &LMSwitchFormElementCellClass::shared();
}
