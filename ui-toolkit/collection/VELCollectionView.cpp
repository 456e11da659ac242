/*
 * Keeps the visible cells of a card collection in step with its editing flag and its items.
 * Insertions and deletions run the base class update first and then, when the data source is a
 * column model, hand the visible cells of the touched sections back to the cell style, which works
 * out their first and last places again.
 */
#include "ui-toolkit/collection/VELCollectionView.h"

#include <set>

#include "ui-toolkit/collection/VELBlankCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewCellStyle.h"
#include "ui-toolkit/collection/VELCollectionViewColumnModel.h"

const VELCollectionViewClass& VELCollectionViewClass::shared() {
  static const VELCollectionViewClass metadata;
  return metadata;
}

void VELCollectionView::setEditing(bool editing, bool animated) {
  editing_ = editing;
  for (const auto& cell : visibleCells()) {
    if (auto* editable = dynamic_cast<VELBlankCollectionViewCell*>(cell.get())) {
      editable->setEditing(editing, animated);
    }
  }
}

void VELCollectionView::insertItemsAtIndexPaths(
    const std::vector<platform::IndexPath>& indexPaths) {
  CollectionView::insertItemsAtIndexPaths(indexPaths);
  if (std::dynamic_pointer_cast<VELCollectionViewColumnModel>(dataSource())) {
    redrawVisibleCellsAtIndexPaths(indexPaths);
  }
}

void VELCollectionView::deleteItemsAtIndexPaths(
    const std::vector<platform::IndexPath>& indexPaths) {
  CollectionView::deleteItemsAtIndexPaths(indexPaths);
  if (std::dynamic_pointer_cast<VELCollectionViewColumnModel>(dataSource())) {
    redrawVisibleCellsAtIndexPaths(indexPaths);
  }
}

void VELCollectionView::redrawVisibleCellsAtIndexPaths(
    const std::vector<platform::IndexPath>& indexPaths) {
  if (!cellStyle_) return;
  // Whole sections are redrawn, not just the given paths: deleting item 2 of items 0 to 2 leaves
  // item 1 as the last one, so its card end has to change too.
  std::set<std::int32_t> sections;
  for (const auto& indexPath : indexPaths) sections.insert(indexPath.section);
  for (const auto& indexPath : indexPathsForVisibleItems()) {
    if (!sections.contains(indexPath.section)) continue;
    if (const auto cell = cellForItemAtIndexPath(indexPath)) {
      cellStyle_->collectionViewWillDisplayCell(*this, *cell, indexPath);
    }
  }
}
