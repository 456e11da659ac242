/*
 * Builds row objects that carry a title and an image and name the cell class to show them. The
 * short constructor sets the default class, and the long one builds on it.
 */
#include "loom/LMTitleCellObject.h"

#include <utility>

#include "loom/LMTextCell.h"

LMTitleCellObject::LMTitleCellObject(std::optional<std::string> title,
                                     std::shared_ptr<const platform::Image> image)
    : LMCellObject(&LMTextCellClass::shared()),
      title_(std::move(title)),
      image_(std::move(image)) {}

LMTitleCellObject::LMTitleCellObject(std::optional<std::string> title,
                                     std::shared_ptr<const platform::Image> image,
                                     const platform::TableViewCellClass* cellClass,
                                     std::any userInfo)
    : LMTitleCellObject(std::move(title), std::move(image)) {
  // The delegated constructor has already chosen LMTextCell; the given class is set over it.
  setCellClass(cellClass);
  setUserInfo(std::move(userInfo));
}

std::shared_ptr<LMTitleCellObject> LMTitleCellObject::objectWithTitle(
    std::optional<std::string> title, std::shared_ptr<const platform::Image> image) {
  // Takes the short constructor, so the row starts out with LMTextCell as its cell class.
  return std::make_shared<LMTitleCellObject>(std::move(title), std::move(image));
}

const LMClass& LMTitleCellObject::classObject() {
  static const LMClass cls("LMTitleCellObject", &LMCellObject::classObject());
  return cls;
}
