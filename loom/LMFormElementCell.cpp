/*
 * Holds the element a form cell shows and prepares its label and tag: setUp fixes the look,
 * shouldUpdateCellWithObject takes a new element, and prepareForReuse lets it go.
 */
#include "loom/LMFormElementCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void LMFormElementCell::setUp(const platform::Rect& frame) {
  TableViewCell::setUp(frame);
  // The label shrinks to fit, to half its size at most.
  textLabel()->setAdjustsFontSizeToFitWidth(true);
  textLabel()->setMinimumFontSize(textLabel()->font().pointSize() * 0.5f);
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
}

void LMFormElementCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // Without this, a reused cell given the same element again would answer false and skip its
  // update.
  element_.reset();
}

bool LMFormElementCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  // The cast also gives null for a null object.
  auto element = std::dynamic_pointer_cast<LMFormElement>(object);
  if (!element || element == element_) return false;
  element_ = std::move(element);
  setTag(element_->elementID());
  return true;
}

float LMFormElementCell::imageAllowance() const {
  return imageView()->image() ? imageView()->frame().width() + 10 : 0;
}

void LMFormElementCell::setLabelWidth(float width) {
  const auto frame = textLabel()->frame();
  textLabel()->setFrame({frame.minX(), frame.minY(), width, frame.height()});
}
