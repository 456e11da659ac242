/*
 * Binds a slider control to a slider element in both directions. Taking on an object copies range,
 * value and label into the views; a change made by the user goes back into the element and then
 * out through its change action.
 */
#include "loom/LMSliderFormElementCell.h"

#include <cmath>

#include "loom/LMSliderFormElement.h"

const LMSliderFormElementCellClass& LMSliderFormElementCellClass::shared() {
  static const LMSliderFormElementCellClass metadata("LMSliderFormElementCell");
  return metadata;
}

void LMSliderFormElementCell::setUp(const platform::Rect& frame) {
  LMFormElementCell::setUp(frame);
  sliderControl_ = platform::View::make<platform::Slider>();
  contentView()->addSubview(sliderControl_);
  onControlEvents(*sliderControl_, platform::ControlEventValueChanged,
                  &LMSliderFormElementCell::sliderChanged);
}

void LMSliderFormElementCell::prepareForReuse() {
  LMFormElementCell::prepareForReuse();
  textLabel()->setText("");
}

bool LMSliderFormElementCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  if (!LMFormElementCell::shouldUpdateCellWithObject(object)) return false;
  if (const auto* item = dynamic_cast<const LMSliderFormElement*>(element().get())) {
    // The range goes in before the value, so the value isn't set while the limits of the previous
    // element still apply.
    sliderControl_->setMinimumValue(item->minimumValue());
    sliderControl_->setMaximumValue(item->maximumValue());
    sliderControl_->setValue(item->value());
    textLabel()->setText(item->labelText().value_or(""));
  }
  sliderControl_->setTag(tag());
  setNeedsLayout();
  return true;
}

void LMSliderFormElementCell::layoutSubviews() {
  LMFormElementCell::layoutSubviews();
  const auto content = contentView()->frame();
  setLabelWidth((content.width() - 20) * 0.5f);
  sliderControl_->sizeToFit();
  const float height = sliderControl_->frame().height();
  const auto label = textLabel()->frame();
  const float x = label.minX() + label.width() + 8;
  // The right edge lands 20 short of the content width. With a width of 320 and a label from 10 to
  // 160, x is 168 and the slider is 300 - 168 = 132 wide.
  sliderControl_->setFrame(
      {x, std::floor((content.height() - height) * 0.5f), (content.width() - 20) - x, height});
}

void LMSliderFormElementCell::sliderChanged() {
  if (const auto item = std::dynamic_pointer_cast<LMSliderFormElement>(element())) {
    // Store first, so that a receiver reading the element sees the new value.
    item->setValue(sliderControl_->value());
    item->didChange().send(*sliderControl_);
  }
}
