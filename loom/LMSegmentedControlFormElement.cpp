/*
 * Builds a segmented control element in one call and links it to the cell class that displays it.
 * The constructor takes the ID, and setters fill in the rest.
 */
#include "loom/LMSegmentedControlFormElement.h"

#include "loom/LMSegmentedControlFormElementCell.h"

std::shared_ptr<LMSegmentedControlFormElement>
LMSegmentedControlFormElement::segmentedControlElementWithID(
    std::int32_t elementID, std::optional<std::string> labelText, std::vector<std::any> segments,
    std::int32_t selectedIndex, std::weak_ptr<platform::Responder> didChangeTarget,
    LMFormChangeAction::Selector didChangeSelector) {
  auto element = std::make_shared<LMSegmentedControlFormElement>(elementID);
  element->setLabelText(std::move(labelText));
  element->setSegments(std::move(segments));
  // The index is stored without a check against the segments; the cell passes it on to the control
  // as it is.
  element->setSelectedIndex(selectedIndex);
  element->setDidChange({std::move(didChangeTarget), std::move(didChangeSelector)});
  return element;
}

const LMClass& LMSegmentedControlFormElement::classObject() {
  // Built on the first call, with the parent's class object obtained before it.
  static const LMClass cls("LMSegmentedControlFormElement", &LMFormElement::classObject());
  return cls;
}

const platform::TableViewCellClass* LMSegmentedControlFormElement::cellClass() const {
  return &LMSegmentedControlFormElementCellClass::shared();
}
