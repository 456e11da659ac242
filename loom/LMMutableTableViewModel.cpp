/*
 * Answers a table's editing questions and commits the user's deletes and moves to the model. The
 * delegate is asked first and the section list changes only afterwards, through the same remove
 * and insert calls that code can make directly. Silence has two meanings: an unanswered permission
 * to edit or move means no, while an unanswered confirmation of a delete or move means yes.
 */
#include "loom/LMMutableTableViewModel.h"

#include <utility>

// Null both when there is no delegate and when the delegate is not of the editing kind, so every
// caller has to handle null.
std::shared_ptr<LMMutableTableViewModelDelegate> LMMutableTableViewModel::editingDelegate() const {
  return std::dynamic_pointer_cast<LMMutableTableViewModelDelegate>(delegate());
}

std::optional<bool> LMMutableTableViewModel::canEditRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) {
  const auto delegate = editingDelegate();
  if (!delegate) return false;
  return delegate->canEditObject(*this, objectAtIndexPath(indexPath), indexPath, tableView)
      .value_or(false);
}

std::optional<bool> LMMutableTableViewModel::canMoveRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) {
  const auto delegate = editingDelegate();
  if (!delegate) return false;
  return delegate->canMoveObject(*this, objectAtIndexPath(indexPath), indexPath, tableView)
      .value_or(false);
}

bool LMMutableTableViewModel::commitEditingStyle(platform::TableView& tableView,
                                                 platform::TableViewCellEditingStyle style,
                                                 platform::IndexPath indexPath) {
  // Only deletes are committed here; for other styles false is returned before the model or the
  // delegate is reached.
  if (style != platform::TableViewCellEditingStyle::Delete) return false;
  // Fetched before the removal, because the delegate is still asked about this object once its row
  // has left the model.
  const auto object = objectAtIndexPath(indexPath);
  const auto delegate = editingDelegate();
  if (delegate &&
      !delegate->shouldDeleteObject(*this, object, indexPath, tableView).value_or(true)) {
    // A refusal also counts as handled: true says that the request was dealt with, not that a row
    // went.
    return true;
  }
  // The model changes before the table is told, so the table finds the new row count when it
  // animates the deletion. The paths handed on are those the model really removed.
  const auto removed = removeObjectAtIndexPath(indexPath);
  const auto animation =
      delegate ? delegate->deleteRowAnimationForObject(*this, object, indexPath, tableView)
               : std::nullopt;
  tableView.deleteRowsAtIndexPaths(removed,
                                   animation.value_or(platform::TableViewRowAnimation::Automatic));
  return true;
}

bool LMMutableTableViewModel::moveRowAtIndexPath(platform::TableView& tableView,
                                                 platform::IndexPath from, platform::IndexPath to) {
  // An index path without an object ends the move before the delegate is asked.
  const auto object = objectAtIndexPath(from);
  if (!object) return false;
  const auto delegate = editingDelegate();
  if (delegate && !delegate->shouldMoveObject(*this, object, from, to, tableView).value_or(true)) {
    return true;
  }
  // The target is read as a position after the removal. Moving row 1 of A B C D to row 3 first
  // leaves A C D, then inserts B at 3, giving A C D B. Inserting first would shift the rows and
  // change what both paths mean.
  removeObjectAtIndexPath(from);
  insertObject(object, to.row, to.section);
  return true;
}
