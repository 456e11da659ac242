#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Observable.h"

namespace platform {

class View;

// What a navigation bar shows for one screen: data only, observed by the bar.
class NavigationItem {
 public:
  NavigationItem() = default;
  explicit NavigationItem(std::string title) : title(std::move(title)) {}
  NavigationItem(const NavigationItem&) = delete;
  NavigationItem& operator=(const NavigationItem&) = delete;

  using Items = std::vector<std::shared_ptr<BarButtonItem>>;

  Observable<std::optional<std::string>> title;
  Observable<std::optional<std::string>> prompt;
  Observable<std::shared_ptr<View>> titleView;
  Observable<std::shared_ptr<BarButtonItem>> backBarButtonItem;
  Observable<bool> hidesBackButton{false};
  Observable<Items> leftBarButtonItems;
  Observable<Items> rightBarButtonItems;

  // The first item of each side.
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
};

}  // namespace platform
