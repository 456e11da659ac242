#pragma once

#include <memory>

#include "loom/LMActions.h"
#include "loom/LMTableViewDelegateForwarder.h"
#include "platform/ui/TableViewCell.h"

// Sits in a table's delegate slot: gives the rows of actionable objects their accessory and
// selection style and runs their actions on taps, when the table's data source is an
// LMTableViewModel. Every call is then passed on to the forward delegates. Main thread only.
class LMTableViewActions : public LMActions, public LMTableViewDelegateForwarder {
 public:
  explicit LMTableViewActions(std::weak_ptr<platform::Responder> target = {});

  // Answers these actions, for chaining.
  LMTableViewActions& forwardingTo(const std::shared_ptr<TableViewDelegate>& delegate) {
    LMTableViewDelegateForwarder::forwardingTo(delegate);
    return *this;
  }

  platform::TableViewCellSelectionStyle tableViewCellSelectionStyle() const {
    return selectionStyle_;
  }
  void setTableViewCellSelectionStyle(platform::TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
  }

  // Detail button with a detail action, else disclosure indicator with a navigation action.
  platform::TableViewCellAccessoryType accessoryTypeForObject(const LMObjectPtr& object);
  // The selection style when a tap or navigation action exists, else none.
  platform::TableViewCellSelectionStyle selectionStyleForObject(const LMObjectPtr& object);

  bool willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;
  bool accessoryButtonTappedForRowWithIndexPath(platform::TableView& tableView,
                                                platform::IndexPath indexPath) override;

 private:
  // The object of the row and its actions, when the table shows a model and the object has any.
  std::pair<LMObjectPtr, std::shared_ptr<LMObjectActions>> actionsAt(platform::TableView& tableView,
                                                                     platform::IndexPath indexPath);

  platform::TableViewCellSelectionStyle selectionStyle_ =
      platform::TableViewCellSelectionStyle::Blue;
};
