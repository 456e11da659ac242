#include "ui-toolkit/side-view/VELSideViewCarouselView.h"

void VELSideViewCarouselView::setViewMode(std::int32_t mode) {
  viewMode_ = mode;
}

void VELSideViewCarouselView::setSelectedProfile(std::shared_ptr<VELSideViewProfile> profile,
                                                 bool /*animated*/) {
  selectedProfile_ = std::move(profile);
}

void VELSideViewCarouselView::setBackgroundViewportHeight(float height, float outset) {
  if (height == backgroundViewportHeight_ && outset == backgroundViewportOutset_) return;
  backgroundViewportHeight_ = height;
  backgroundViewportOutset_ = outset;
  setNeedsLayout();
}

void VELSideViewCarouselView::reloadData() {
  setNeedsLayout();
}

void VELSideViewCarouselView::reloadProfile(const std::shared_ptr<VELSideViewProfile>&) {
  setNeedsLayout();
}
