/*
 * Lays out the wrapping text row as its base class does, then adjusts the subviews for
 * right-to-left.
 */
#include "ui-toolkit/content-views/VELWrappedTextContentView.h"

const VELWrappedTextContentViewClass& VELWrappedTextContentViewClass::shared() {
  static const VELWrappedTextContentViewClass metadata;
  return metadata;
}

std::shared_ptr<platform::View> VELWrappedTextContentViewClass::makeContentView() const {
  return platform::View::make<VELWrappedTextContentView>();
}

void VELWrappedTextContentView::layoutSubviews() {
  VELTextContentView::layoutSubviews();
  // Compares addresses, which works because shared() returns a single instance. A subclass with
  // its own metadata() skips this step and can do it after placing its own subviews.
  if (&metadata() == &VELWrappedTextContentViewClass::shared()) vel_relayoutSubviewsForRTL(*this);
}
