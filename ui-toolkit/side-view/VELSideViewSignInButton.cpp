/*
 * Places the button's title by its picture's width and mirrors the finished layout where needed.
 */
#include "ui-toolkit/side-view/VELSideViewSignInButton.h"

#include <algorithm>

const VELSideViewSignInButtonClass& VELSideViewSignInButtonClass::shared() {
  static const VELSideViewSignInButtonClass metadata;
  return metadata;
}

platform::Rect VELSideViewSignInButton::titleRectForContentRect(
    const platform::Rect& contentRect) const {
  const auto image = currentImage();
  const float imageWidth = image ? image->size().width : 0;
  // An image 24 wide gives 72 - 24 = 48. One wider than 72 gives 0, and content 30 wide limits the
  // slice to 30, leaving the title no width.
  const float slice = std::clamp(kTitleInset - imageWidth, 0.0F, contentRect.width());
  return {contentRect.minX() + slice, contentRect.minY(), contentRect.width() - slice,
          contentRect.height()};
}

void VELSideViewSignInButton::layoutSubviews() {
  Button::layoutSubviews();
  if (&metadata() == &VELSideViewSignInButtonClass::shared()) vel_relayoutSubviewsForRTL(*this);
}
