#include "ui-toolkit/side-view/VELSideViewManageProfilesCell.h"

const VELSideViewManageProfilesCellClass& VELSideViewManageProfilesCellClass::shared() {
  static const VELSideViewManageProfilesCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELSideViewManageProfilesCellClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELSideViewManageProfilesCell>(frame);
}

void VELSideViewManageProfilesCell::setUp(const platform::Rect& frame) {
  CollectionViewCell::setUp(frame);
  setIsAccessibilityElement(true);
}
