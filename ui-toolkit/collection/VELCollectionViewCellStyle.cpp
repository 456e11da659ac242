/*
 * Picks the card background that fits a cell's place in its section and installs it just before
 * display. The place is packed into a tag that is kept on the background view, so a reused cell
 * whose tag still matches keeps its images. Grouped cells alone are decorated, but a swipe
 * container is told about its new item in every case.
 */
#include "ui-toolkit/collection/VELCollectionViewCellStyle.h"

#include "loom/LMGroupedCellAppearance.h"
#include "platform/ui/ImageView.h"
#include "ui-toolkit/collection/VELCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewCellScrollView.h"
#include "ui-toolkit/collection/VELGroupedCollectionViewCell.h"

std::shared_ptr<platform::CollectionView> VELCollectionViewCellStyle::parentCollectionViewForCell(
    platform::View& cell) {
  for (auto view = cell.shared_from_this(); view; view = view->superview()) {
    if (auto collection = std::dynamic_pointer_cast<platform::CollectionView>(view)) {
      return collection;
    }
  }
  return nullptr;
}

void VELCollectionViewCellStyle::collectionViewWillDisplayCell(
    platform::CollectionView& collectionView, platform::CollectionViewCell& cell,
    const platform::IndexPath& indexPath) {
  const auto dataSource = collectionView.dataSource();
  // Without a data source the count is 0 and no item compares as the last one. In a section of one
  // item, that item is both first and last.
  const std::int32_t count =
      dataSource ? dataSource->numberOfItemsInSection(collectionView, indexPath.section) : 0;
  const bool first = indexPath.item() == 0;
  const bool last = indexPath.item() == count - 1;
  const auto* appearance = dynamic_cast<const LMGroupedCellAppearance*>(&cell);
  // The divider stays unless the cell offers the appearance interface and answers false.
  const bool divider = !(appearance && appearance->drawsCellDivider() == false);
  const int tag = backgroundTagForFirst(first, last, divider);
  const auto* toolkitCell = dynamic_cast<const VELCollectionViewCell*>(&cell);
  const auto container = toolkitCell ? toolkitCell->scrollableContainerView() : nullptr;
  const auto& background = cell.backgroundView();
  // When a section shrinks from 3 items to 2, item 1 becomes the last, its tag changes and it is
  // decorated again.
  const bool stale = !background || background->tag() != tag;
  if (stale && dynamic_cast<VELGroupedCollectionViewCell*>(&cell)) {
    decorate(cell, container.get(), first, last, divider, tag);
  }
  // Stays outside the stale check: a reused cell can have a matching background and still stand
  // for another item.
  if (container) container->collectionViewWillDisplayCell(collectionView, cell, indexPath);
}

void VELCollectionViewCellStyle::decorate(platform::CollectionViewCell& cell,
                                          VELCollectionViewCellScrollView* container, bool first,
                                          bool last, bool divider, int tag) {
  const auto* toolkitCell = dynamic_cast<const VELCollectionViewCell*>(&cell);
  if (toolkitCell && toolkitCell->takesScrollableContainerView()) {
    // The card slides inside the container, so its dividers run the full width.
    setShouldInsetCellDividers(false);
    if (container) {
      container->backgroundImageView()->setImage(imageForFirst(first, last, false, divider));
      container->selectedBackgroundView()->setImage(imageForFirst(first, last, true, divider));
    }
  }
  auto normal = platform::View::make<platform::ImageView>();
  normal->setImage(imageForFirst(first, last, false, divider));
  // The next display compares this tag, so it must be the one the images were made for. The
  // selected view needs none, as both are always replaced together.
  normal->setTag(tag);
  cell.setBackgroundView(normal);
  auto selected = platform::View::make<platform::ImageView>();
  selected->setImage(imageForFirst(first, last, true, divider));
  cell.setSelectedBackgroundView(selected);
}
