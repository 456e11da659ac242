/*
 * Builds text and password elements for a form and names the cell class that shows them. Both
 * factories share one path, so a password element differs from a text element only in its flag.
 */
#include "loom/LMTextInputFormElement.h"

#include "loom/LMTextInputFormElementCell.h"

std::shared_ptr<LMTextInputFormElement> LMTextInputFormElement::textInputElementWithID(
    std::int32_t elementID, std::optional<std::string> placeholderText,
    std::optional<std::string> value, std::weak_ptr<platform::TextFieldDelegate> delegate) {
  // The constructor takes just the identifier; the rest is set through the setters before the
  // element is handed out.
  auto element = std::make_shared<LMTextInputFormElement>(elementID);
  element->setPlaceholderText(std::move(placeholderText));
  element->setValue(std::move(value));
  element->setDelegate(std::move(delegate));
  return element;
}

std::shared_ptr<LMTextInputFormElement> LMTextInputFormElement::passwordInputElementWithID(
    std::int32_t elementID, std::optional<std::string> placeholderText,
    std::optional<std::string> value, std::weak_ptr<platform::TextFieldDelegate> delegate) {
  auto element = textInputElementWithID(elementID, std::move(placeholderText), std::move(value),
                                        std::move(delegate));
  element->setIsPassword(true);
  return element;
}

const LMClass& LMTextInputFormElement::classObject() {
  static const LMClass cls("LMTextInputFormElement", &LMFormElement::classObject());
  return cls;
}

// Ties the element to its cell: the cell made from this class casts its element back to
// LMTextInputFormElement to read the settings.
const platform::TableViewCellClass* LMTextInputFormElement::cellClass() const {
  return &LMTextInputFormElementCellClass::shared();
}
