#pragma once

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

// A header that follows its screen's title, title view and bar button items.
class VELUINavigationUpdatableHeaderView {
 public:
  using Items = platform::NavigationItem::Items;

  virtual ~VELUINavigationUpdatableHeaderView() = default;

  virtual void viewControllerDidUpdateTitle(const std::optional<std::string>& title,
                                            const std::optional<std::string>& itemTitle) = 0;
  virtual void viewControllerDidUpdateTitleView(std::shared_ptr<platform::View> titleView) = 0;
  // One property of a bar button item changed; `key` is "customView", "enabled", "image" or
  // "title" and `value` its new value.
  virtual void leftBarButtonItemDidUpdate(std::size_t index, const std::any& value,
                                          const std::string& key) = 0;
  virtual void rightBarButtonItemDidUpdate(std::size_t index, const std::any& value,
                                           const std::string& key) = 0;
  virtual void setLeftBarButtonItems(const Items& items, bool animated) = 0;
  virtual void setRightBarButtonItems(const Items& items, bool animated) = 0;
  virtual void updateWithTitle(const std::optional<std::string>& title,
                               const std::shared_ptr<platform::NavigationItem>& navigationItem) = 0;
};
