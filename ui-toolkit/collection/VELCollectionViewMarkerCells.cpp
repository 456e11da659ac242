/*
 * Defines the shared class object of each marker cell type and the factory that makes a view of
 * that type with a given frame.
 */
#include "ui-toolkit/collection/VELCollectionViewMarkerCells.h"

using platform::CollectionReusableView;
using platform::Rect;
using platform::View;

const VELCollectionViewBeginColumnCell::Class& VELCollectionViewBeginColumnCell::Class::shared() {
  // The static is built once, on the first call, so every caller gets the same address for the
  // class.
  static const Class metadata;
  return metadata;
}

std::shared_ptr<CollectionReusableView> VELCollectionViewBeginColumnCell::Class::makeView(
    const Rect& frame) const {
  return View::make<VELCollectionViewBeginColumnCell>(frame);
}

const VELCollectionViewBeginMasonryCell::Class& VELCollectionViewBeginMasonryCell::Class::shared() {
  static const Class metadata;
  return metadata;
}

std::shared_ptr<CollectionReusableView> VELCollectionViewBeginMasonryCell::Class::makeView(
    const Rect& frame) const {
  return View::make<VELCollectionViewBeginMasonryCell>(frame);
}
