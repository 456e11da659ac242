#pragma once

#include <memory>
#include <optional>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// A screen that is one platform table, of which it is the data source and the delegate. It
// starts below the toolkit navigation header.
class PlainTableViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public VELUIViewController {
 public:
  explicit PlainTableViewController(platform::TableViewStyle style);

  // The table, flexible in width and height, as the view.
  void loadView() override;
  // Null until the view is loaded.
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

  std::optional<bool> extendsToTopEdge() const override { return false; }

 private:
  platform::TableViewStyle style_;
  std::shared_ptr<platform::TableView> tableView_;
};
