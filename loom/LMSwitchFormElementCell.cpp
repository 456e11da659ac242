/*
 * Binds a switch control to a switch element in both directions. Taking on an object copies state
 * and label into the views, and a flip by the user is stored in the element before its change
 * action is sent.
 */
#include "loom/LMSwitchFormElementCell.h"

#include <cmath>

#include "loom/LMSwitchFormElement.h"

const LMSwitchFormElementCellClass& LMSwitchFormElementCellClass::shared() {
  static const LMSwitchFormElementCellClass metadata("LMSwitchFormElementCell");
  return metadata;
}

void LMSwitchFormElementCell::setUp(const platform::Rect& frame) {
  LMFormElementCell::setUp(frame);
  switchControl_ = platform::View::make<platform::Switch>();
  contentView()->addSubview(switchControl_);
  onControlEvents(*switchControl_, platform::ControlEventValueChanged,
                  &LMSwitchFormElementCell::switchChanged);
}

void LMSwitchFormElementCell::prepareForReuse() {
  LMFormElementCell::prepareForReuse();
  textLabel()->setText("");
}

bool LMSwitchFormElementCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  if (!LMFormElementCell::shouldUpdateCellWithObject(object)) return false;
  if (const auto* item = dynamic_cast<const LMSwitchFormElement*>(element().get())) {
    switchControl_->setOn(item->value());
    textLabel()->setText(item->labelText().value_or(""));
  }
  // Done for whatever element the base class accepted, even one that isn't a switch element.
  switchControl_->setTag(tag());
  setNeedsLayout();
  return true;
}

void LMSwitchFormElementCell::layoutSubviews() {
  LMFormElementCell::layoutSubviews();
  const auto content = contentView()->frame();
  switchControl_->sizeToFit();
  const auto size = switchControl_->frame().size;
  const float y = std::floor((content.height() - size.height) * 0.5f);
  // The gap above the switch is also used at its right. For content of 320 by 44 and a switch of
  // 51 by 31, y is floor(6.5) = 6 and x is 320 - 51 - 6 = 263.
  switchControl_->setFrame({content.width() - size.width - y, y, size.width, size.height});
  setLabelWidth(content.width() - (content.minX() + 10) - size.width - y - 10 - imageAllowance());
}

void LMSwitchFormElementCell::switchChanged() {
  if (const auto item = std::dynamic_pointer_cast<LMSwitchFormElement>(element())) {
    item->setValue(switchControl_->isOn());
    item->didChange().send(*switchControl_);
  }
}
