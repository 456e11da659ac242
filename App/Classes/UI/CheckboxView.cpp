/*
 * Puts a check box at the left edge and text beside it, both centred vertically. The box keeps the
 * size it got in setUp: measuring and layout read it back from its frame and offer the text the
 * width that is left.
 */
#include "App/Classes/UI/CheckboxView.h"

#include <algorithm>

#include "App/Classes/UI/ManualLayoutUtils.h"

void CheckboxView::setUp(const platform::Rect& frame) {
  Button::setUp(frame);
  checkbox_ = View::make<CheckboxButton>();
  checkbox_->sizeToFit();
  // Box and text are parts of this one button: a tap anywhere on it is the view's own.
  checkbox_->setUserInteractionEnabled(false);
  addSubview(checkbox_);
  textView_ = View::make<platform::TextView>();
  textView_->setEditable(false);
  textView_->setScrollEnabled(false);
  textView_->setUserInteractionEnabled(false);
  addSubview(textView_);
}

platform::Size CheckboxView::sizeThatFits(platform::Size size) const {
  const platform::Size box = checkbox_->frame().size;
  // With 300 offered and a box of 30 by 30, the text is measured at a width of 270; if it needs a
  // height of 50, the result is 300 by 50.
  const platform::Size text = textView_->sizeThatFits({size.width - box.width, size.height});
  return {size.width, std::max(box.height, text.height)};
}

void CheckboxView::layoutSubviews() {
  Button::layoutSubviews();
  const platform::Rect bounds = this->bounds();
  const platform::Size box = checkbox_->frame().size;
  checkbox_->setFrame(ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(box, bounds, 0));
  const platform::Size text =
      textView_->sizeThatFits({bounds.size.width - box.width, bounds.size.height});
  textView_->setFrame(
      ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(text, bounds, box.width));
}
