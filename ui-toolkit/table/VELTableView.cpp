/*
 * Keeps card backgrounds and header cards in step with row edits. While the data source is a
 * VELTableViewModel, an insert, delete or move first runs in the base table, then either refreshes
 * at once or, inside beginUpdates and endUpdates, sets a flag that the outermost endUpdates acts
 * on. Inserts and deletes lead to an immediate redraw through the table's delegate and the cell
 * style, moves to a delayed reload. Header views sit in a vector indexed by section, which
 * deleteSections trims and reloadData empties.
 */
#include "ui-toolkit/table/VELTableView.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui-toolkit/table/VELTableCellStyle.h"
#include "ui-toolkit/table/VELTableViewModel.h"

const VELTableViewClass& VELTableViewClass::shared() {
  static const VELTableViewClass metadata;
  return metadata;
}

bool VELTableView::batchesUpdates() const {
  return std::dynamic_pointer_cast<VELTableViewModel>(dataSource()) != nullptr;
}

void VELTableView::beginUpdates() {
  TableView::beginUpdates();
  // Counts nesting so that only the outermost end refreshes: two begins and an insert leave the
  // count at 2, the first end lowers it to 1 and returns, the second reaches 0 and redraws.
  if (batchesUpdates()) ++nestedBlockUpdateCount_;
}

void VELTableView::endUpdates() {
  TableView::endUpdates();
  // The count is zero here if the matching beginUpdates was not counted, for instance because the
  // data source became a VELTableViewModel in between; the check keeps it from going negative.
  if (!batchesUpdates() || nestedBlockUpdateCount_ == 0) return;
  if (--nestedBlockUpdateCount_ > 0) return;
  if (shouldReloadVisibleCells_) reloadVisibleCells();
  if (shouldRedrawVisibleCells_) {
    // A batch records a flag and no index paths, so its redraw has to cover every section.
    std::set<std::int32_t> all;
    for (std::int32_t section = 0; section < numberOfSections(); ++section) all.insert(section);
    redrawVisibleCellsInSections(all);
  }
  shouldRedrawVisibleCells_ = false;
  shouldReloadVisibleCells_ = false;
}

void VELTableView::insertRowsAtIndexPaths(const std::vector<platform::IndexPath>& indexPaths,
                                          platform::TableViewRowAnimation animation) {
  TableView::insertRowsAtIndexPaths(indexPaths, animation);
  if (!batchesUpdates()) return;
  if (nestedBlockUpdateCount_ > 0) {
    shouldRedrawVisibleCells_ = true;
  } else {
    redrawVisibleCellsInSectionsForIndexPaths(indexPaths);
  }
}

void VELTableView::deleteRowsAtIndexPaths(const std::vector<platform::IndexPath>& indexPaths,
                                          platform::TableViewRowAnimation animation) {
  TableView::deleteRowsAtIndexPaths(indexPaths, animation);
  if (!batchesUpdates()) return;
  if (nestedBlockUpdateCount_ > 0) {
    shouldRedrawVisibleCells_ = true;
  } else {
    redrawVisibleCellsInSectionsForIndexPaths(indexPaths);
  }
}

void VELTableView::moveRowAtIndexPath(platform::IndexPath from, platform::IndexPath to) {
  TableView::moveRowAtIndexPath(from, to);
  if (!batchesUpdates()) return;
  if (nestedBlockUpdateCount_ > 0) {
    shouldReloadVisibleCells_ = true;
  } else {
    reloadVisibleCells();
  }
}

void VELTableView::deleteSections(const std::set<std::int32_t>& sections,
                                  platform::TableViewRowAnimation animation) {
  // Erases from the highest section down, so that an erasure never shifts a slot still to be
  // erased. Deleting 1 and 3 out of five slots removes 3, then 1, and leaves the old 0, 2 and 4;
  // going upwards would remove the old 4 in place of 3.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    if (*it >= 0 && static_cast<std::size_t>(*it) < sectionHeaderViews_.size()) {
      sectionHeaderViews_.erase(sectionHeaderViews_.begin() + *it);
    }
  }
  TableView::deleteSections(sections, animation);
}

void VELTableView::reloadData() {
  // Cleared before the base reload, because clearing afterwards would also drop any header
  // registered while it runs.
  sectionHeaderViews_.clear();
  TableView::reloadData();
}

void VELTableView::redrawVisibleCellsInSectionsForIndexPaths(
    const std::vector<platform::IndexPath>& paths) {
  std::set<std::int32_t> sections;
  for (const auto& path : paths) sections.insert(path.section);
  redrawVisibleCellsInSections(sections);
}

void VELTableView::redrawVisibleCellsInSections(const std::set<std::int32_t>& sections) {
  const auto tableDelegate = delegate();
  for (const auto& cell : visibleCells()) {
    const auto indexPath = indexPathForCell(*cell);
    if (!indexPath || !sections.contains(indexPath->section)) continue;
    // Asks the delegate to decorate the cell again in place, so the same cell picks up its row's
    // new position without a reload.
    if (tableDelegate) tableDelegate->willDisplayCell(*this, *cell, *indexPath);
    cell->setNeedsLayout();
  }
  redrawHeaderViewsForSections(sections);
}

void VELTableView::redrawHeaderViewsForSections(const std::set<std::int32_t>& sections) {
  if (!cellStyle_) return;
  for (const auto section : sections) {
    if (auto header = vel_headerViewForSection(section)) {
      cellStyle_->updateBackgroundForHeaderView(*this, *header, section);
    }
  }
}

void VELTableView::reloadVisibleCells() {
  // The table stays alive until the reload has run.
  auto self = std::static_pointer_cast<VELTableView>(shared_from_this());
  platform::RunLoop::main().postAfterDetached(kReloadVisibleCellsDelay, [self] {
    // The rows are looked up when the delay has passed, not when the reload was requested, so the
    // paths match what is on screen by then.
    std::set<platform::IndexPath> unique;
    for (const auto& cell : self->visibleCells()) {
      if (auto indexPath = self->indexPathForCell(*cell)) unique.insert(*indexPath);
    }
    self->reloadRowsAtIndexPaths({unique.begin(), unique.end()},
                                 platform::TableViewRowAnimation::None);
  });
}

std::shared_ptr<platform::View> VELTableView::vel_headerViewForSection(std::int32_t section) const {
  if (section < 0 || static_cast<std::size_t>(section) >= sectionHeaderViews_.size()) {
    return nullptr;
  }
  return sectionHeaderViews_[static_cast<std::size_t>(section)];
}

void VELTableView::registerHeaderView(std::shared_ptr<platform::View> view, std::int32_t section) {
  if (section < 0) return;
  const auto slot = static_cast<std::size_t>(section);
  // Sections may register in any order: registering section 3 first makes four slots, and 0 to 2
  // stay null until their own views arrive.
  if (sectionHeaderViews_.size() <= slot) sectionHeaderViews_.resize(slot + 1);
  sectionHeaderViews_[slot] = std::move(view);
}

void VELTableView::addTapToCancelEditing() {
  removeTapToCancelEditing();
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // The table keeps the recognizer and the recognizer keeps this action, so a strong reference
  // here would keep the table alive in a cycle.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  tap->addAction([weakSelf](platform::GestureRecognizer& recognizer) {
    const auto self = std::static_pointer_cast<VELTableView>(weakSelf.lock());
    if (self && recognizer.state() == platform::kGestureRecognizerStateRecognized) {
      self->didTapToCancelEditing();
    }
  });
  tap->setDelegate(std::static_pointer_cast<VELTableView>(shared_from_this()));
  tapGesture_ = tap;
  addGestureRecognizer(tap);
}

void VELTableView::removeTapToCancelEditing() {
  if (!tapGesture_) return;
  tapGesture_->setDelegate({});
  removeGestureRecognizer(*tapGesture_);
  tapGesture_ = nullptr;
}

void VELTableView::didTapToCancelEditing() {
  for (const auto& cell : visibleCells()) cell->setNeedsLayout();
  // The tap works once; addTapToCancelEditing has to be called again for the next editing session.
  removeTapToCancelEditing();
}

std::optional<bool> VELTableView::gestureRecognizerShouldRecognizeSimultaneously(
    platform::GestureRecognizer& recognizer, platform::GestureRecognizer& other) {
  // While the tap is installed, the answer is yes for whichever pair is asked about, so the tap
  // does not shut out the table's other gestures.
  if (tapGesture_) return true;
  return TableView::gestureRecognizerShouldRecognizeSimultaneously(recognizer, other);
}
