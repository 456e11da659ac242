/*
 * Provides the shared class object and the factory for card cells. First use of the class object
 * also registers it, with the blank cell's class, as the default collection cell classes.
 */
#include "ui-toolkit/collection/VELCardCollectionViewCell.h"

#include "ui-toolkit/content-views/VELContentViewObject.h"

const VELCardCollectionViewCellClass& VELCardCollectionViewCellClass::shared() {
  // The lambda runs only when this static is first initialised, so registration happens once.
  static const VELCardCollectionViewCellClass& metadata =
      []() -> const VELCardCollectionViewCellClass& {
    static const VELCardCollectionViewCellClass instance;
    VELContentViewObject::setDefaultCollectionCellClasses(
        &instance, &VELBlankCollectionViewCellClass::shared());
    return instance;
  }();
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELCardCollectionViewCellClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELCardCollectionViewCell>(frame);
}
