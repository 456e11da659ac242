#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// A screen that is one plain table on the app background, its own data source and delegate;
// the base of the set-up and device-settings lists. The screens stay below the navigation bar.
class SetupListViewController : public platform::ViewController,
                                public VELUIViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

  void loadView() override;
  std::optional<bool> extendsToTopEdge() const override { return false; }

  // A default-style row in the app's system font, dequeued by identifier: checked rows carry
  // the "list_checkmark" image and the accent colour, the others no accessory and black text.
  static std::shared_ptr<platform::TableViewCell> listCell(platform::TableView& tableView,
                                                           const std::string& identifier,
                                                           const std::string& text, bool checked);

 private:
  std::shared_ptr<platform::TableView> tableView_;
};
