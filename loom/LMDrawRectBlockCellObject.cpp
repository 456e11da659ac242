/*
 * Pairs a drawing block with the object it draws, as a row for a table.
 */
#include "loom/LMDrawRectBlockCellObject.h"

#include <utility>

#include "loom/LMDrawRectBlockCell.h"

// The cell class is fixed here, so each such row is shown by an LMDrawRectBlockCell.
LMDrawRectBlockCellObject::LMDrawRectBlockCellObject(Block block, std::any object)
    : LMCellObject(&LMDrawRectBlockCellClass::shared()),
      block_(std::move(block)),
      object_(std::move(object)) {}

std::shared_ptr<LMDrawRectBlockCellObject> LMDrawRectBlockCellObject::objectWithBlock(
    Block block, std::any object) {
  return std::make_shared<LMDrawRectBlockCellObject>(std::move(block), std::move(object));
}

const LMClass& LMDrawRectBlockCellObject::classObject() {
  static const LMClass cls("LMDrawRectBlockCellObject", &LMCellObject::classObject());
  return cls;
}
