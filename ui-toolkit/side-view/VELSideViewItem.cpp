/*
 * Builds list items and settles which layout source an item uses.
 */
#include "ui-toolkit/side-view/VELSideViewItem.h"

#include "ui-toolkit/side-view/VELSideViewItemLayoutSource.h"

// Asking with a null item yields the shared source, so a new item starts with a usable one.
VELSideViewItem::VELSideViewItem(std::string title, std::shared_ptr<const platform::Image> icon,
                                 std::shared_ptr<const platform::Image> selectedIcon)
    : title_(std::move(title)),
      icon_(std::move(icon)),
      selectedIcon_(std::move(selectedIcon)),
      layoutSource_(layoutSourceForItem(nullptr)) {}

std::shared_ptr<VELSideViewItemLayoutSource> VELSideViewItem::layoutSourceForItem(
    const VELSideViewItem* item) {
  if (item) return item->layoutSource();
  // Created on the first call and then reused by each item that keeps the default.
  static const auto shared = std::make_shared<VELSideViewItemLayoutSource>();
  return shared;
}
