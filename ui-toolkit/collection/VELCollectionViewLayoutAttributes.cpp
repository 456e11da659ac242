/*
 * Insets a cell's content so that the items of one section look like a single card. The insets
 * start from a screen-dependent margin, lose their inner edges according to the item's position in
 * the section, and may gain room for a divider before they are applied to the cell. The item count
 * is part of equality, because the insets depend on it as well as on the frame.
 */
#include "ui-toolkit/collection/VELCollectionViewLayoutAttributes.h"

#include "loom/LMCore.h"
#include "loom/LMGroupedCellAppearance.h"
#include "ui-toolkit/collection/VELBlankCollectionViewCell.h"

using platform::CollectionViewLayoutAttributes;
using platform::EdgeInsets;

const VELCollectionViewLayoutAttributesClass& VELCollectionViewLayoutAttributesClass::shared() {
  static const VELCollectionViewLayoutAttributesClass metadata;
  return metadata;
}

std::shared_ptr<CollectionViewLayoutAttributes> VELCollectionViewLayoutAttributesClass::make()
    const {
  return std::make_shared<VELCollectionViewLayoutAttributes>();
}

EdgeInsets VELCollectionViewLayoutAttributes::cellInsets() {
  // 1.5 points make three whole pixels on a 2x screen; on a 1x screen they would fall between
  // pixels, hence the whole numbers.
  return LMMainScreenIsHighResolution() ? EdgeInsets{1.5f, 1.5f, 1.5f, 1.5f}
                                        : EdgeInsets{1, 2, 1, 2};
}

EdgeInsets VELCollectionViewLayoutAttributes::cellInsetsForItem(std::int32_t item,
                                                                std::int32_t numberOfItems) {
  EdgeInsets insets = cellInsets();
  // Only the card's outer edges keep their margin. With three items at 1.5, top and bottom are 1.5
  // and 0 for the first, 0 and 0 for the middle one, 0 and 1.5 for the last.
  if (numberOfItems > 1) {
    if (item > 0) insets.top = 0;
    if (item < numberOfItems - 1) insets.bottom = 0;
  }
  return insets;
}

void VELCollectionViewLayoutAttributes::layoutSubviewsOfCell(platform::CollectionViewCell& cell) {
  applyContentViewInset(cellInsets(), cell);
}

void VELCollectionViewLayoutAttributes::layoutSubviewsOfCell(platform::CollectionViewCell& cell,
                                                             std::int32_t item,
                                                             std::int32_t numberOfItems) {
  EdgeInsets insets = cellInsetsForItem(item, numberOfItems);
  const auto* appearance = dynamic_cast<const LMGroupedCellAppearance*>(&cell);
  // Only a cell that answers false goes without the divider; one that isn't an
  // LMGroupedCellAppearance gets it.
  const bool drawsDivider = !(appearance && appearance->drawsCellDivider() == false);
  // Leaves one point under the content: the bottoms 0, 0 and 1.5 of three items become 1, 1 and
  // 2.5. A lone item has nothing to be divided from.
  if (drawsDivider && numberOfItems > 1) insets.bottom += 1;
  applyContentViewInset(insets, cell);
}

void VELCollectionViewLayoutAttributes::applyContentViewInset(const EdgeInsets& insets,
                                                              platform::CollectionViewCell& cell) {
  // A blank cell takes the inset itself, and its content view's frame is left alone here.
  if (auto* blank = dynamic_cast<VELBlankCollectionViewCell*>(&cell)) {
    blank->setCardContentInset(insets);
  } else {
    cell.contentView()->setFrame(cell.bounds().insetBy(insets));
  }
}

std::shared_ptr<CollectionViewLayoutAttributes> VELCollectionViewLayoutAttributes::copy() const {
  // Copies as this class, since a base-class copy would lose numberOfItems_.
  return std::make_shared<VELCollectionViewLayoutAttributes>(*this);
}

bool VELCollectionViewLayoutAttributes::isEqual(const CollectionViewLayoutAttributes& other) const {
  const auto* card = dynamic_cast<const VELCollectionViewLayoutAttributes*>(&other);
  // When a section grows from one item to two, the first may keep its frame yet lose its bottom
  // margin, so equal frames alone don't make the attributes equal.
  return card && card->numberOfItems_ == numberOfItems_ &&
         CollectionViewLayoutAttributes::isEqual(other);
}
