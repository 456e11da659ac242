/*
 * Creates the table at the main screen's size, lets it stretch with its container and registers
 * the controller as its data source and delegate, which requires the controller to be owned by a
 * shared_ptr.
 */
#include "App/Classes/UI/PlainTableViewController.h"

#include "platform/ui/Screen.h"

PlainTableViewController::PlainTableViewController(platform::TableViewStyle style)
    : style_(style) {}

void PlainTableViewController::loadView() {
  tableView_ =
      platform::View::make<platform::TableView>(platform::Screen::main()->bounds(), style_);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  const auto self = std::dynamic_pointer_cast<PlainTableViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  setView(tableView_);
}
