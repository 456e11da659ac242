/*
 * Builds row objects that carry a cell class and caller data, and places their class below
 * LMObject's.
 */
#include "loom/LMCellObject.h"

#include <utility>

LMCellObject::LMCellObject(const platform::TableViewCellClass* cellClass, std::any userInfo)
    : cellClass_(cellClass), userInfo_(std::move(userInfo)) {}

std::shared_ptr<LMCellObject> LMCellObject::objectWithCellClass(
    const platform::TableViewCellClass* cellClass, std::any userInfo) {
  return std::make_shared<LMCellObject>(cellClass, std::move(userInfo));
}

const LMClass& LMCellObject::classObject() {
  // Built on the first call and then shared, because classes are compared by address.
  static const LMClass cls("LMCellObject", &LMObject::classObject());
  return cls;
}
