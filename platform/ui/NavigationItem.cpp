/*
 * Offers single-item access to the left and right button lists; each list is the only storage, and
 * the single item is its first entry.
 */
#include "platform/ui/NavigationItem.h"

namespace platform {

namespace {

NavigationItem::Items single(std::shared_ptr<BarButtonItem> item) {
  // Null becomes an empty list, so clearing the item leaves no null entry behind.
  if (!item) return {};
  return {std::move(item)};
}

}  // namespace

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
  const auto& items = leftBarButtonItems.get();
  return items.empty() ? nullptr : items.front();
}

// Replaces the whole list, dropping any further items on that side.
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  leftBarButtonItems.set(single(std::move(item)));
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
  const auto& items = rightBarButtonItems.get();
  return items.empty() ? nullptr : items.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  rightBarButtonItems.set(single(std::move(item)));
}

}  // namespace platform
