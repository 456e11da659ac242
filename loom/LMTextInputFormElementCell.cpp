/*
 * Keeps a text field and its form element in step. An update copies the element's settings into
 * the field, and editing events copy the field's text back into the element.
 */
#include "loom/LMTextInputFormElementCell.h"

#include "loom/LMCore.h"
#include "loom/LMTextInputFormElement.h"

const LMTextInputFormElementCellClass& LMTextInputFormElementCellClass::shared() {
  static const LMTextInputFormElementCellClass metadata("LMTextInputFormElementCell");
  return metadata;
}

void LMTextInputFormElementCell::setUp(const platform::Rect& frame) {
  LMFormElementCell::setUp(frame);
  // The text field takes the whole content area, so the inherited label is removed.
  textLabel()->removeFromSuperview();
  textField_ = platform::View::make<platform::TextField>();
  contentView()->addSubview(textField_);
  onControlEvents(*textField_, platform::ControlEventAllEditingEvents,
                  &LMTextInputFormElementCell::textChanged);
}

void LMTextInputFormElementCell::prepareForReuse() {
  LMFormElementCell::prepareForReuse();
  textField_->setPlaceholder("");
  textField_->setText("");
}

bool LMTextInputFormElementCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  // The base class must accept the object first, since element() is read right after it.
  if (!LMFormElementCell::shouldUpdateCellWithObject(object)) return false;
  if (const auto* input = dynamic_cast<const LMTextInputFormElement*>(element().get())) {
    textField_->setPlaceholder(input->placeholderText().value_or(""));
    textField_->setText(input->value().value_or(""));
    textField_->setDelegate(input->delegate());
    textField_->setSecureTextEntry(input->isPassword());
  }
  // Runs after the base update and gives the field the same tag as the cell, so code that receives
  // only the field can read it.
  textField_->setTag(tag());
  setNeedsLayout();
  return true;
}

void LMTextInputFormElementCell::layoutSubviews() {
  LMFormElementCell::layoutSubviews();
  textField_->setFrame(contentView()->bounds().insetBy(LMCellContentPadding()));
}

void LMTextInputFormElementCell::textChanged() {
  // With no text input element attached the cast gives null and the edit is not stored.
  if (const auto input = std::dynamic_pointer_cast<LMTextInputFormElement>(element())) {
    input->setValue(textField_->text());
  }
}
