/*
 * Lets the text base class fill the row, then fades the row if its action is disabled.
 */
#include "idle-screen/UI/HalcrestSecondaryActionView.h"

#include "idle-screen/UI/HalcrestSecondaryActionViewObject.h"

const HalcrestSecondaryActionViewClass& HalcrestSecondaryActionViewClass::shared() {
  static const HalcrestSecondaryActionViewClass metadata;
  return metadata;
}

std::shared_ptr<platform::View> HalcrestSecondaryActionViewClass::makeContentView() const {
  return platform::View::make<HalcrestSecondaryActionView>();
}

void HalcrestSecondaryActionView::updateViewWithObject(const LMObjectPtr& object) {
  VELTextContentView::updateViewWithObject(object);
  const auto* action = dynamic_cast<const HalcrestSecondaryActionViewObject*>(object.get());
  // Set in both cases, so a row faded by an earlier object returns to full opacity. An object of
  // another kind also gets 1.0.
  setAlpha(action && action->disabled() ? 0.3f : 1.0f);
}
