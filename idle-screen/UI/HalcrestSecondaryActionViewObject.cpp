/*
 * Turns an action and its device into the data of a text row in the accent color and large font.
 */
#include "idle-screen/UI/HalcrestSecondaryActionViewObject.h"

#include "App/Classes/UI/AppStyle.h"
#include "idle-screen/UI/HalcrestSecondaryActionView.h"

// The base class is built before the members, so the text is read from action before action_ takes
// it over by move.
HalcrestSecondaryActionViewObject::HalcrestSecondaryActionViewObject(
    halcrest::SecondaryAction action, std::shared_ptr<HalcrestPlixDevice> device)
    : VELTextContentViewObject(action.actiontext()),
      action_(std::move(action)),
      device_(std::move(device)) {
  setTextColor(AppAccentColor());
  setTextFont(AppLargeTextFont());
  setPadding({8, 8, 8, 8});
}

const LMClass& HalcrestSecondaryActionViewObject::classObject() {
  static const LMClass cls("HalcrestSecondaryActionViewObject",
                           &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& HalcrestSecondaryActionViewObject::contentViewClass() const {
  return HalcrestSecondaryActionViewClass::shared();
}
