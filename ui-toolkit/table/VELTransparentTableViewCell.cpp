/*
 * Makes card cells whose background is a bare view: the shared metadata creates the cell, and its
 * set-up swaps the background.
 */
#include "ui-toolkit/table/VELTransparentTableViewCell.h"

const VELTransparentTableViewCellClass& VELTransparentTableViewCellClass::shared() {
  static const VELTransparentTableViewCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> VELTransparentTableViewCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<VELTransparentTableViewCell>(
      {0, 0, 320, platform::TableViewCell::kDefaultHeight}, style, std::move(reuseIdentifier));
}

void VELTransparentTableViewCell::setUp(const platform::Rect& frame) {
  VELCardTableViewCell::setUp(frame);
  // Comes after the card's set-up, so that this view is the last one set.
  setBackgroundView(platform::View::make<platform::View>());
}
