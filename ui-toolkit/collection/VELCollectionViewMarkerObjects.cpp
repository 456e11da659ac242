/*
 * Creates the marker objects and ties each to its cell class, so that code holding only a list
 * entry can tell the kind of marker from the class it returns.
 */
#include "ui-toolkit/collection/VELCollectionViewMarkerObjects.h"

#include "ui-toolkit/collection/VELCollectionViewMarkerCells.h"

std::shared_ptr<VELCollectionViewBeginColumnObject> VELCollectionViewBeginColumnObject::object() {
  return std::make_shared<VELCollectionViewBeginColumnObject>();
}

const platform::CollectionViewCellClass*
VELCollectionViewBeginColumnObject::collectionViewCellClass() const {
  // Points to a static object, which callers neither own nor free.
  return &VELCollectionViewBeginColumnCell::Class::shared();
}

std::shared_ptr<VELCollectionViewBeginMasonryObject> VELCollectionViewBeginMasonryObject::object() {
  return std::make_shared<VELCollectionViewBeginMasonryObject>();
}

const platform::CollectionViewCellClass*
VELCollectionViewBeginMasonryObject::collectionViewCellClass() const {
  return &VELCollectionViewBeginMasonryCell::Class::shared();
}
