/*
 * Builds a slider element in one call, from its ID, label, value, range and change action, and
 * links it to the cell class that displays it.
 */
#include "loom/LMSliderFormElement.h"

#include "loom/LMSliderFormElementCell.h"

std::shared_ptr<LMSliderFormElement> LMSliderFormElement::sliderElementWithID(
    std::int32_t elementID, std::optional<std::string> labelText, float value, float minimumValue,
    float maximumValue, std::weak_ptr<platform::Responder> didChangeTarget,
    LMFormChangeAction::Selector didChangeSelector) {
  auto element = std::make_shared<LMSliderFormElement>(elementID);
  element->setLabelText(std::move(labelText));
  element->setValue(value);
  element->setMinimumValue(minimumValue);
  element->setMaximumValue(maximumValue);
  // The braces pair target and selector into one change action. The target comes in as a weak
  // pointer, so passing it here doesn't keep it alive.
  element->setDidChange({std::move(didChangeTarget), std::move(didChangeSelector)});
  return element;
}

const LMClass& LMSliderFormElement::classObject() {
  // A local static, so the parent's class object is obtained first, whatever order the source
  // files are initialized in.
  static const LMClass cls("LMSliderFormElement", &LMFormElement::classObject());
  return cls;
}

const platform::TableViewCellClass* LMSliderFormElement::cellClass() const {
  return &LMSliderFormElementCellClass::shared();
}
