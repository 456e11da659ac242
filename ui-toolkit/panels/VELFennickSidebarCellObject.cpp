/*
 * Ties a sidebar row object to the light cell: after the base takes title and image, the
 * constructor sets the shared Fennick metadata as the cell class.
 */
#include "ui-toolkit/panels/VELFennickSidebarCellObject.h"

#include <utility>

#include "ui-toolkit/panels/VELFennickSidebarCell.h"

VELFennickSidebarCellObject::VELFennickSidebarCellObject(
    std::optional<std::string> title, std::shared_ptr<const platform::Image> image)
    : VELSidebarCellObject(std::move(title), std::move(image)) {
  setCellClass(&VELFennickSidebarCellClass::shared());
}

const LMClass& VELFennickSidebarCellObject::classObject() {
  static const LMClass cls("VELFennickSidebarCellObject", &VELSidebarCellObject::classObject());
  return cls;
}
