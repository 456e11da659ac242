/*
 * Restyles the error row with a regular title font and the light text colour, leaving height and
 * layout to the base class.
 */
#include "ui-toolkit/content-views/VELLightErrorContentView.h"

#include "ui-toolkit/common/VELResources.h"

using namespace platform;

const VELLightErrorContentViewClass& VELLightErrorContentViewClass::shared() {
  static const VELLightErrorContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> VELLightErrorContentViewClass::makeContentView() const {
  return View::make<VELLightErrorContentView>();
}

// The inherited heightForObject calls this virtually, so the title is measured in the regular font
// too.
Font VELLightErrorContentViewClass::textFont() const {
  return VELResources::sharedInstance()->textFontWithSize(14);
}

std::optional<Color> VELLightErrorContentViewClass::textColorFromObject(
    const LMObject* /*object*/) const {
  return VELResources::sharedInstance()->lightTextColor();
}

void VELLightErrorContentView::didSetUp() {
  VELErrorContentView::didSetUp();
  // Runs after the base set-up, which has to create the label first.
  textLabel()->setTextColor(VELResources::sharedInstance()->lightTextColor());
}
