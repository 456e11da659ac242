#include "ui-toolkit/collection/VELCollectionViewLayoutAttributes.h"

#include "loom/LMCore.h"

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
  return LMMainScreenIsHighResolution() ? EdgeInsets{1.5f, 1.5f, 1.5f, 1.5f}
                                        : EdgeInsets{1, 2, 1, 2};
}

EdgeInsets VELCollectionViewLayoutAttributes::cellInsetsForItem(std::int32_t item,
                                                                std::int32_t numberOfItems) {
  EdgeInsets insets = cellInsets();
  if (numberOfItems > 1) {
    if (item > 0) insets.top = 0;
    if (item < numberOfItems - 1) insets.bottom = 0;
  }
  return insets;
}

std::shared_ptr<CollectionViewLayoutAttributes> VELCollectionViewLayoutAttributes::copy() const {
  return std::make_shared<VELCollectionViewLayoutAttributes>(*this);
}

bool VELCollectionViewLayoutAttributes::isEqual(const CollectionViewLayoutAttributes& other) const {
  const auto* card = dynamic_cast<const VELCollectionViewLayoutAttributes*>(&other);
  return card && card->numberOfItems_ == numberOfItems_ &&
         CollectionViewLayoutAttributes::isEqual(other);
}
