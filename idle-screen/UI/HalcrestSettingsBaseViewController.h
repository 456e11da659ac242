#pragma once

#include <memory>
#include <optional>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

class VELUINavigationController;

// The table screen the idle-screen settings screens are made of: its view is one table, of
// which it is data source and delegate, and it stays below the toolkit's navigation header.
class HalcrestSettingsBaseViewController : public platform::ViewController,
                                           public VELUIViewController,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
 public:
  explicit HalcrestSettingsBaseViewController(
      platform::TableViewStyle style = platform::TableViewStyle::Grouped);
  ~HalcrestSettingsBaseViewController() override;

  // Loads the view when needed.
  const std::shared_ptr<platform::TableView>& tableView();

  void loadView() override;
  std::optional<bool> extendsToTopEdge() const override { return false; }

 protected:
  std::shared_ptr<VELUINavigationController> navigationController() const;
  // Sets the table's top content inset to minus its section header and footer heights, so
  // that the first section starts at the top.
  void hideLeadingSectionSpacing();
  // The legacy status-bar offset as a section header height; where it is 0 the table keeps its
  // own spacing, as a 0 height meant on the platform the screens come from.
  static std::optional<float> statusBarOffsetHeaderHeight();
  template <class T>
  std::weak_ptr<T> weakSelf() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

 private:
  platform::TableViewStyle style_;
  std::shared_ptr<platform::TableView> tableView_;
};
