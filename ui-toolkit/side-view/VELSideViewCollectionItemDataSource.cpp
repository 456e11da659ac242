/*
 * Answers the collection view's questions about the app's items by locking the controller and
 * asking its item data source afresh each time; nothing is cached here. A missing controller or
 * source yields one empty section. Taps go the other way, from the collection view through the
 * controller to its delegate. Cells and headers can be dequeued after
 * registerClassesForCollectionView() has run.
 */
#include "ui-toolkit/side-view/VELSideViewCollectionItemDataSource.h"

#include "platform/ui/CollectionViewFlowLayout.h"
#include "ui-toolkit/side-view/VELSideViewController.h"
#include "ui-toolkit/side-view/VELSideViewItem.h"
#include "ui-toolkit/side-view/VELSideViewItemCell.h"
#include "ui-toolkit/side-view/VELSideViewItemLayoutSource.h"
#include "ui-toolkit/side-view/VELSideViewItemSectionHeaderView.h"
#include "ui-toolkit/side-view/VELSideViewSection.h"

namespace {

constexpr std::string_view kItemCellIdentifier = "VELItemCell";
constexpr std::string_view kSectionHeaderIdentifier = "VELItemSectionHeader";

// Tests whether a title is present, not whether it has text: an empty title still counts and gets
// the tall header.
bool hasTitle(const std::shared_ptr<VELSideViewSection>& section) {
  return section && section->title().has_value();
}

}  // namespace

void VELSideViewCollectionItemDataSource::registerClassesForCollectionView(
    platform::CollectionView& collectionView) {
  collectionView.registerClass(VELSideViewItemCellClass::shared(),
                               std::string(kItemCellIdentifier));
  collectionView.registerClass(VELSideViewItemSectionHeaderViewClass::shared(),
                               platform::kCollectionElementKindSectionHeader,
                               std::string(kSectionHeaderIdentifier));
}

std::optional<std::int32_t> VELSideViewCollectionItemDataSource::numberOfSections(
    platform::CollectionView&) {
  const auto controller = sideViewController();
  const auto items = controller ? controller->itemDataSource() : nullptr;
  // A source that gives no section count is treated as having a single section. The same default
  // applies when there is no source, and numberOfItemsInSection() then reports it as empty.
  return items ? items->numberOfItemSections(*controller).value_or(1) : 1;
}

std::int32_t VELSideViewCollectionItemDataSource::numberOfItemsInSection(platform::CollectionView&,
                                                                         std::int32_t section) {
  const auto controller = sideViewController();
  const auto items = controller ? controller->itemDataSource() : nullptr;
  return items ? items->numberOfItemsInSection(*controller, section) : 0;
}

std::shared_ptr<platform::CollectionViewCell>
VELSideViewCollectionItemDataSource::cellForItemAtIndexPath(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath) {
  // The cast is unchecked. It relies on this identifier having been registered with the item cell
  // class above.
  auto cell = std::static_pointer_cast<VELSideViewItemCell>(
      collectionView.dequeueReusableCellWithReuseIdentifier(kItemCellIdentifier, indexPath));
  const auto controller = sideViewController();
  const auto items = controller ? controller->itemDataSource() : nullptr;
  // The collection view needs a cell for each path it asks about, so an unfilled one is returned
  // instead of null.
  if (!items) return cell;
  auto item = items->itemAtIndexPath(*controller, indexPath);
  // An empty optional means the source does not say which items are selected, and the collection
  // view's own selection is then left alone. An answer of false is different and actively
  // deselects.
  if (const auto selected = items->isItemSelectedAtIndexPath(*controller, indexPath)) {
    cell->setSelected(*selected);
    // The collection view keeps its own selection record beside the cell's flag. If the two
    // disagreed, a tap on an item drawn as selected would arrive as a selection instead of a
    // deselection.
    if (*selected) {
      collectionView.selectItemAtIndexPath(indexPath, false,
                                           platform::CollectionViewScrollPositionNone);
    } else {
      collectionView.deselectItemAtIndexPath(indexPath, false);
    }
  }
  cell->updateCellWithItem(std::move(item));
  return cell;
}

std::shared_ptr<VELSideViewSection> VELSideViewCollectionItemDataSource::sectionAt(
    std::int32_t index) const {
  const auto controller = sideViewController();
  const auto items = controller ? controller->itemDataSource() : nullptr;
  // Flattens two kinds of absence, no answer from the source and a null section, into one null
  // that hasTitle() accepts.
  return items ? items->sectionAtIndex(*controller, index).value_or(nullptr) : nullptr;
}

std::optional<std::shared_ptr<platform::CollectionReusableView>>
VELSideViewCollectionItemDataSource::viewForSupplementaryElementOfKind(
    platform::CollectionView& collectionView, std::string_view kind,
    const platform::IndexPath& indexPath) {
  // Headers are the one supplementary kind served here; an empty optional declines the rest.
  if (kind != platform::kCollectionElementKindSectionHeader) return std::nullopt;
  const auto section = sectionAt(indexPath.section);
  auto header = std::static_pointer_cast<VELSideViewItemSectionHeaderView>(
      collectionView.dequeueReusableSupplementaryViewOfKind(kind, kSectionHeaderIdentifier,
                                                            indexPath));
  if (hasTitle(section)) header->setTitle(*section->title());
  return header;
}

bool VELSideViewCollectionItemDataSource::didSelectItemAtIndexPath(
    platform::CollectionView&, const platform::IndexPath& indexPath) {
  const auto controller = sideViewController();
  const auto delegate = controller ? controller->delegate() : nullptr;
  if (!delegate) return true;
  // One tap gives two reports, selection first and then the tap itself. Deselection below reports
  // the tap alone, so the tap callback is the one that fires in both cases.
  delegate->didSelectItemAtIndexPath(*controller, indexPath);
  delegate->didTapItemAtIndexPath(*controller, indexPath);
  return true;
}

// With multiple selection on, tapping a selected item reaches this method instead of
// didSelectItemAtIndexPath(). Without this report the delegate would miss that tap.
bool VELSideViewCollectionItemDataSource::didDeselectItemAtIndexPath(
    platform::CollectionView&, const platform::IndexPath& indexPath) {
  const auto controller = sideViewController();
  if (const auto delegate = controller ? controller->delegate() : nullptr) {
    delegate->didTapItemAtIndexPath(*controller, indexPath);
  }
  return true;
}

std::optional<platform::Size> VELSideViewCollectionItemDataSource::sizeForItemAtIndexPath(
    platform::CollectionView& collectionView, platform::CollectionViewLayout&,
    const platform::IndexPath& indexPath) {
  const auto controller = sideViewController();
  const auto items = controller ? controller->itemDataSource() : nullptr;
  const auto item = items ? items->itemAtIndexPath(*controller, indexPath) : nullptr;
  auto source = item ? VELSideViewItem::layoutSourceForItem(item.get()) : nullptr;
  // Asking with null fetches the fallback layout source, used when the item has no source of its
  // own.
  if (!source) source = VELSideViewItem::layoutSourceForItem(nullptr);
  const auto width = collectionView.frame().width();
  // A path without an item gets full width and height 0, so it takes up no vertical room.
  return platform::Size{collectionView.bounds().width(),
                        item ? source->heightForItem(*item, width) : 0.0f};
}

std::optional<platform::Size> VELSideViewCollectionItemDataSource::referenceSizeForHeaderInSection(
    platform::CollectionView& collectionView, platform::CollectionViewLayout&,
    std::int32_t section) {
  // Decided by the same test as the title in the header view: 48 for a titled section and 8 for an
  // untitled or missing one, which leaves a narrow gap between groups.
  return platform::Size{collectionView.bounds().width(),
                        hasTitle(sectionAt(section)) ? kTitledHeaderHeight : kUntitledHeaderHeight};
}
