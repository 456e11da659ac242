#pragma once

#include "loom/LMMutableTableViewModel.h"

// The mutable model of card tables: after the user's moves and deletes it brings the table in
// step, so that a VELTableView can redraw its cards.
class VELTableViewModel : public LMMutableTableViewModel {
 public:
  using LMMutableTableViewModel::LMMutableTableViewModel;

  bool moveRowAtIndexPath(platform::TableView& tableView, platform::IndexPath from,
                          platform::IndexPath to) override;
  // Rebuilds the editing controls of a table that is still editing.
  bool commitEditingStyle(platform::TableView& tableView, platform::TableViewCellEditingStyle style,
                          platform::IndexPath indexPath) override;
};
