/*
 * Follows up the mutable model's row moves and edits with calls on the table, made after the base
 * class has done its part, and returns the base class's answer.
 */
#include "ui-toolkit/table/VELTableViewModel.h"

bool VELTableViewModel::moveRowAtIndexPath(platform::TableView& tableView, platform::IndexPath from,
                                           platform::IndexPath to) {
  const bool handled = LMMutableTableViewModel::moveRowAtIndexPath(tableView, from, to);
  tableView.moveRowAtIndexPath(from, to);
  return handled;
}

bool VELTableViewModel::commitEditingStyle(platform::TableView& tableView,
                                           platform::TableViewCellEditingStyle style,
                                           platform::IndexPath indexPath) {
  const bool handled = LMMutableTableViewModel::commitEditingStyle(tableView, style, indexPath);
  if (tableView.isEditing()) {
    // The off-and-on pair leaves the table editing, as it was before.
    tableView.setEditing(false);
    tableView.setEditing(true);
  }
  return handled;
}
