/*
 * Supplies the class object and layout of the sign-out row's text view. The class object makes the
 * views and gives their font, and the view adds right-to-left mirroring after the base layout.
 */
#include "Shared/SSOAuth/UI/SSOSingleAppSignOutContentView.h"

#include "ui-toolkit/common/VELResources.h"

const SSOSingleAppSignOutContentViewClass& SSOSingleAppSignOutContentViewClass::shared() {
  static const SSOSingleAppSignOutContentViewClass metadata;
  return metadata;
}

std::shared_ptr<platform::View> SSOSingleAppSignOutContentViewClass::makeContentView() const {
  return platform::View::make<SSOSingleAppSignOutContentView>();
}

platform::Font SSOSingleAppSignOutContentViewClass::textFont() const {
  return VELResources::sharedInstance()->textFontWithSize(16);
}

void SSOSingleAppSignOutContentView::layoutSubviews() {
  VELTextContentView::layoutSubviews();
  // Only a view whose metadata is exactly this class is mirrored here. A subclass with its own
  // metadata is left to mirror after its own layout.
  if (&metadata() == &SSOSingleAppSignOutContentViewClass::shared())
    vel_relayoutSubviewsForRTL(*this);
}
