/*
 * Builds item objects that carry a collection cell class and caller data, and places their class
 * below LMObject's.
 */
#include "loom/LMCollectionViewCellObject.h"

#include <utility>

LMCollectionViewCellObject::LMCollectionViewCellObject(
    const platform::CollectionViewCellClass* cellClass, std::any userInfo)
    : cellClass_(cellClass), userInfo_(std::move(userInfo)) {}

std::shared_ptr<LMCollectionViewCellObject> LMCollectionViewCellObject::objectWithCellClass(
    const platform::CollectionViewCellClass* cellClass, std::any userInfo) {
  return std::make_shared<LMCollectionViewCellObject>(cellClass, std::move(userInfo));
}

const LMClass& LMCollectionViewCellObject::classObject() {
  // One shared instance, made on first use; mappings use its address as their key, so it must stay
  // unique.
  static const LMClass cls("LMCollectionViewCellObject", &LMObject::classObject());
  return cls;
}
