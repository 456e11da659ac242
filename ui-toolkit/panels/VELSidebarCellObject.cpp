/*
 * Builds the data objects behind sidebar rows and ties them to their cell type, so that the table
 * can find the right cell for each.
 */
#include "ui-toolkit/panels/VELSidebarCellObject.h"

#include <utility>

#include "ui-toolkit/panels/VELSidebarCell.h"

VELSidebarCellObject::VELSidebarCellObject(std::optional<std::string> title,
                                           std::shared_ptr<const platform::Image> image)
    : LMTitleCellObject(std::move(title), std::move(image)) {
  // Set in the constructor, so objects made directly and through objectWithTitle get the same
  // cell.
  setCellClass(&VELSidebarCellClass::shared());
}

std::shared_ptr<VELSidebarCellObject> VELSidebarCellObject::objectWithTitle(
    std::optional<std::string> title, std::shared_ptr<const platform::Image> image,
    std::shared_ptr<const platform::Image> highlightedImage, std::int32_t tag) {
  auto object = std::make_shared<VELSidebarCellObject>(std::move(title), std::move(image));
  object->setHighlightedImage(std::move(highlightedImage));
  object->setTag(tag);
  return object;
}

// Shared by all instances; its address serves as the key when the sidebar registers its tap
// handler.
const LMClass& VELSidebarCellObject::classObject() {
  static const LMClass cls("VELSidebarCellObject", &LMTitleCellObject::classObject());
  return cls;
}
