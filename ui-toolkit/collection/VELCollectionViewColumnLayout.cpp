/*
 * Lays out sections of cards in columns. A pass first fixes the column count, then sizes one entry
 * per item, and last walks the sections, putting each one below what its columns already hold.
 * Sections made of a single marker cell take no space: they open the next fixed column or switch
 * to masonry, where a section goes to the shortest column. The delegate can override column and
 * span per section. The column count is cached until invalidateLayout, and the placing step relies
 * on the entries being in the order in which the sizing step made them.
 */
#include "ui-toolkit/collection/VELCollectionViewColumnLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.h"
#include "ui-toolkit/collection/VELCollectionViewColumnLayoutDelegate.h"
#include "ui-toolkit/collection/VELCollectionViewMarkerCells.h"

using platform::CollectionViewLayoutAttributes;
using platform::EdgeInsets;
using platform::IndexPath;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The first start column whose columns [start, start + span) reach least far down.
std::int32_t shortestStart(const std::vector<float>& bottoms, std::int32_t span) {
  // With bottoms 300, 100 and 200 and a span of 2, start 0 reaches 300 and start 1 reaches 200, so
  // the answer is 1. The strict comparison keeps the leftmost start on a tie.
  const auto count = static_cast<std::int32_t>(bottoms.size());
  std::int32_t best = 0;
  float bestTop = 0;
  for (std::int32_t start = 0; start + span <= count; ++start) {
    const float top = *std::max_element(bottoms.begin() + start, bottoms.begin() + start + span);
    if (start == 0 || top < bestTop) {
      best = start;
      bestTop = top;
    }
  }
  return best;
}

}  // namespace

const VELCollectionViewColumnLayoutClass& VELCollectionViewColumnLayoutClass::shared() {
  static const VELCollectionViewColumnLayoutClass metadata;
  return metadata;
}

void VELCollectionViewColumnLayout::setSpaceBetweenColumns(float space) {
  spaceBetweenColumns_ = space;
  // Column width and every position depend on the spacing, so the stored frames can't be kept.
  invalidateLayout();
}

void VELCollectionViewColumnLayout::setContentInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  invalidateLayout();
}

void VELCollectionViewColumnLayout::prepareLayout() {
  calculateLayoutAttributes();
}

std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>
VELCollectionViewColumnLayout::layoutAttributesForElementsInRect(const Rect& rect) const {
  std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> result;
  for (const auto& attributes : layoutAttributes_) {
    // Hands out the layout's own entries, whereas the lookup by path below gives a copy.
    if (attributes->frame().intersects(rect)) result.push_back(attributes);
  }
  return result;
}

// Looked up by path, so that a path the layout doesn't know answers nothing.
std::shared_ptr<CollectionViewLayoutAttributes>
VELCollectionViewColumnLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) const {
  for (const auto& attributes : layoutAttributes_) {
    if (attributes->indexPath() == indexPath) return attributes->copy();
  }
  return nullptr;
}

bool VELCollectionViewColumnLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) {
  // Scrolling moves just the origin of the bounds, so comparing sizes alone avoids a new layout at
  // each scroll step.
  return newBounds.width() != laidOutSize_.width || newBounds.height() != laidOutSize_.height;
}

void VELCollectionViewColumnLayout::invalidateLayout() {
  CollectionViewLayout::invalidateLayout();
  layoutAttributes_.clear();
  contentSize_ = {};
  // -1 means not counted yet; 0 is a valid cached count for a collection without sections.
  // hasFixedColumns_ is found in the same count, so the two are reset together.
  numberOfColumns_ = -1;
  hasFixedColumns_ = false;
}

std::int32_t VELCollectionViewColumnLayout::layoutAttributesIndexForItemAtIndexPath(
    const IndexPath& indexPath) {
  // Starting at -1 turns the running count into an index. With a marker in section 0 and three
  // cards in section 1, item 2 of section 1 gives -1 + 1 + 3 = 3, the fourth entry.
  std::int32_t index = -1;
  for (std::int32_t section = 0; section < indexPath.section; ++section) {
    index += isMetricSection(section) ? 1 : numberOfItemsInSection(section);
  }
  return index + (isMetricSection(indexPath.section) ? 1 : indexPath.item() + 1);
}

std::shared_ptr<VELCollectionViewColumnLayoutDelegate> VELCollectionViewColumnLayout::delegate()
    const {
  const auto view = collectionView();
  return view ? std::dynamic_pointer_cast<VELCollectionViewColumnLayoutDelegate>(view->delegate())
              : nullptr;
}

std::int32_t VELCollectionViewColumnLayout::numberOfSections() const {
  const auto view = collectionView();
  return view ? view->numberOfSections() : 0;
}

std::int32_t VELCollectionViewColumnLayout::numberOfItemsInSection(std::int32_t section) const {
  const auto view = collectionView();
  return view ? view->numberOfItemsInSection(section) : 0;
}

std::int32_t VELCollectionViewColumnLayout::totalNumberOfItems() const {
  std::int32_t total = 0;
  for (std::int32_t section = 0; section < numberOfSections(); ++section) {
    total += numberOfItemsInSection(section);
  }
  return total;
}

bool VELCollectionViewColumnLayout::isKindOfClass(
    const platform::CollectionViewCellClass& cellClass, std::int32_t section) {
  // A marker must be alone in its section. A section with two items is laid out as cards, whatever
  // their classes are.
  if (numberOfItemsInSection(section) != 1) return false;
  const auto answering = delegate();
  if (!answering) return false;
  const auto* itemClass = answering->cellClassForItemAtIndexPath(*collectionView(), *this,
                                                                 IndexPath::forItem(0, section));
  return itemClass && itemClass->isSubclassOf(cellClass);
}

bool VELCollectionViewColumnLayout::shouldBeginColumnAtSection(std::int32_t section) {
  return isKindOfClass(VELCollectionViewBeginColumnCell::Class::shared(), section);
}

bool VELCollectionViewColumnLayout::shouldBeginMasonryAtSection(std::int32_t section) {
  return isKindOfClass(VELCollectionViewBeginMasonryCell::Class::shared(), section);
}

bool VELCollectionViewColumnLayout::isMetricSection(std::int32_t section) {
  return shouldBeginColumnAtSection(section) || shouldBeginMasonryAtSection(section);
}

Rect VELCollectionViewColumnLayout::availableContentFrame() const {
  const auto view = collectionView();
  return view ? view->bounds() : Rect();
}

Rect VELCollectionViewColumnLayout::contentFrame() const {
  return availableContentFrame().insetBy(contentInsets_);
}

float VELCollectionViewColumnLayout::columnWidth() {
  // With bounds 325 wide, insets of 10 on both sides, two columns and a gap of 10, the width is
  // (305 - 10) / 2 = 147.5, cut to 147. Rounding down keeps the columns from running over the
  // right inset. The guards on the count avoid a negative gap and a division by zero.
  const std::int32_t count = numberOfColumns();
  const float gaps = count < 1 ? 0 : static_cast<float>(count - 1) * spaceBetweenColumns_;
  return std::floor((contentFrame().width() - gaps) / static_cast<float>(std::max(count, 1)));
}

float VELCollectionViewColumnLayout::widthOfItemAtIndexPath(const IndexPath& /*indexPath*/) {
  return columnWidth();
}

float VELCollectionViewColumnLayout::heightOfItemAtIndexPath(const IndexPath& indexPath) {
  float height = itemHeight_;
  if (const auto answering = delegate()) {
    // The delegate measures the content inside the cell's insets, so the horizontal ones are taken
    // off the width and the vertical ones added to the height it returns. With no delegate, or an
    // empty answer, itemHeight_ stands.
    const EdgeInsets insets = VELCollectionViewLayoutAttributes::cellInsetsForItem(
        indexPath.item(), numberOfItemsInSection(indexPath.section));
    const float width = widthOfItemAtIndexPath(indexPath) - (insets.left + insets.right);
    if (const auto content =
            answering->heightForItemAtIndexPath(*collectionView(), *this, width, indexPath)) {
      height = *content + insets.top + insets.bottom;
    }
  }
  return std::round(height);
}

std::int32_t VELCollectionViewColumnLayout::columnIndexForItemAtIndexPath(
    const IndexPath& indexPath) {
  const auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
  // A path missing from the current layout counts as column 0.
  if (!attributes) return 0;
  const std::int32_t count = numberOfColumns();
  const float step = columnWidth() + spaceBetweenColumns_;
  float remaining = attributes->frame().minX() - contentInsets_.left;
  std::int32_t index = 0;
  // Counts the column steps from the left inset to the card. With columns 147 wide, a gap of 10
  // and a left inset of 10, a card at 167 is 157 away, which is one step, so its index is 1.
  while (remaining > 0 && index < count && step > 0) {
    remaining -= step;
    ++index;
  }
  return index;
}

std::int32_t VELCollectionViewColumnLayout::numberOfColumns() {
  if (numberOfColumns_ >= 0) return numberOfColumns_;
  const std::int32_t sections = numberOfSections();
  // No sections gives 0 columns, whatever the minimum is, and calculateLayoutAttributes then stops
  // early.
  if (sections == 0) return numberOfColumns_ = 0;
  std::int32_t count = 0;
  bool fixed = false;
  for (std::int32_t section = 0; section < sections; ++section) {
    if (shouldBeginColumnAtSection(section)) {
      // Fixed columns exist only if the very first section is a begin-column marker; otherwise
      // later ones aren't counted and the minimum applies. For column, cards, column, cards,
      // masonry, column the count is 2, since the masonry marker ends the search.
      if (section == 0) fixed = true;
      if (fixed) ++count;
    } else if (shouldBeginMasonryAtSection(section)) {
      break;
    }
  }
  hasFixedColumns_ = fixed;
  return numberOfColumns_ = std::max(count, minimumNumberOfColumns_);
}

std::vector<VELCollectionViewColumnLayout::AttributesPointer>
VELCollectionViewColumnLayout::calculateItemDimensions() {
  const auto& attributesClass = VELCollectionViewLayoutAttributesClass::shared();
  const auto make = [&](std::int32_t item, std::int32_t section) {
    return std::static_pointer_cast<VELCollectionViewLayoutAttributes>(
        attributesClass.makeForCell(IndexPath::forItem(item, section)));
  };
  std::vector<AttributesPointer> result;
  const float width = columnWidth();
  for (std::int32_t section = 0; section < numberOfSections(); ++section) {
    const std::int32_t count = numberOfItemsInSection(section);
    // A marker still gets an entry, hidden and without a size set here, so that the positions in
    // the result match what calculateLayoutAttributes steps over.
    if (isMetricSection(section)) {
      auto marker = make(0, section);
      marker->setHidden(true);
      marker->setNumberOfItems(count);
      result.push_back(std::move(marker));
      continue;
    }
    for (std::int32_t item = 0; item < count; ++item) {
      auto attributes = make(item, section);
      // This is the width of one column; a section that spans more is widened when it is placed.
      attributes->setSize({width, heightOfItemAtIndexPath(IndexPath::forItem(item, section))});
      attributes->setNumberOfItems(count);
      result.push_back(std::move(attributes));
    }
  }
  return result;
}

// A section whose column is not a real one (no begin-column marker yet, or more markers than
// columns) goes where an out-of-range column answer would: the shortest place.
VELCollectionViewColumnLayout::Placement VELCollectionViewColumnLayout::placementForSection(
    std::int32_t section, std::int32_t current, std::int32_t previous, bool& masonry,
    const std::vector<float>& bottoms) {
  const auto count = static_cast<std::int32_t>(bottoms.size());
  const auto answering = delegate();
  // A collection view is certain here: without one there are no sections, and
  // calculateLayoutAttributes returns before placing anything.
  auto& view = *collectionView();
  std::int32_t column = current;
  // masonry is input and output: it is the default for this section, and the choice made here is
  // written back as the default for the next one.
  bool shortest = masonry;
  const auto type =
      answering ? answering->columnIndexTypeForSection(view, *this, section) : std::nullopt;
  if (type == VELCollectionViewColumnLayoutDelegate::kColumnIndexTypeSameAsPrevious) {
    column = previous;
    shortest = false;
  } else if (const auto index = answering
                                    ? answering->columnIndexForSection(view, *this, section, count)
                                    : std::nullopt) {
    // An index outside the columns isn't an error; it asks for the shortest column, while current
    // is kept in case the section spans several.
    const bool inRange = *index >= 0 && *index < count;
    column = inRange ? *index : current;
    shortest = !inRange;
  }
  const bool validColumn = column >= 0 && column < count;
  if (!validColumn) shortest = true;

  std::int32_t span = 1;
  if (const auto wanted =
          answering ? answering->columnSpanForSection(view, *this, section, count) : std::nullopt) {
    // A wanted span of 0 means all columns from this one on. With 3 columns and column 1, both 0
    // and 5 give 2, so the span never passes the last column.
    span = std::min(count - (validColumn ? column : 0), *wanted == 0 ? count : *wanted);
  }
  if (span > 1) {
    // A spanning section keeps its column if that is a real one; without one, the run of columns
    // that reaches least far down is searched.
    if (!validColumn) column = shortestStart(bottoms, span);
    shortest = false;
  } else {
    // Brings zero or negative spans up to one column as well.
    span = 1;
    if (shortest) column = shortestStart(bottoms, 1);
  }
  masonry = shortest;
  return {column, span};
}

void VELCollectionViewColumnLayout::calculateLayoutAttributes() {
  const Rect available = availableContentFrame();
  // Recorded before the early return, so that shouldInvalidateLayoutForBoundsChange compares with
  // this pass even when it places nothing.
  laidOutSize_ = available.size;
  const std::int32_t count = numberOfColumns();
  const std::int32_t sections = numberOfSections();
  if (count == 0 || sections == 0) {
    layoutAttributes_.clear();
    return;
  }
  // The entries follow section and item order. The delegate's cell classes and the item counts
  // must stay the same until the loop below ends, or next would point at another section's
  // entries.
  auto attributes = calculateItemDimensions();
  const float width = columnWidth();
  // Bottoms are measured without the top inset, so 0 means that the column is still empty.
  std::vector<float> bottoms(static_cast<std::size_t>(count), 0);
  // Without fixed columns, sections go to the shortest column from the start.
  bool masonry = !hasFixedColumns_;
  // No column has been opened yet; the first marker raises this to 0.
  std::int32_t current = -1;
  std::int32_t previous = 0;
  std::size_t next = 0;

  for (std::int32_t section = 0; section < sections; ++section) {
    if (shouldBeginColumnAtSection(section)) {
      ++next;
      ++current;
      continue;
    }
    if (shouldBeginMasonryAtSection(section)) {
      ++next;
      // Later begin-column markers don't switch masonry off again; they only raise current.
      masonry = true;
      continue;
    }
    const Placement place = placementForSection(section, current, previous, masonry, bottoms);
    const auto first = bottoms.begin() + place.column;
    // A spanning section must clear the deepest of its columns. The gap below is added only under
    // existing cards: with a top inset of 10, a bottom of 100 and a gap of 8, the section starts
    // at y = 118 and top becomes 108.
    float top = *std::max_element(first, first + place.span);
    float y = contentInsets_.top + top;
    if (top > 0) {
      y += verticalSpaceBetweenItems_;
      top += verticalSpaceBetweenItems_;
    }
    const float x =
        contentInsets_.left + static_cast<float>(place.column) * (width + spaceBetweenColumns_);
    const std::int32_t items = numberOfItemsInSection(section);
    for (std::int32_t item = 0; item < items; ++item) {
      auto& card = *attributes[next + static_cast<std::size_t>(item)];
      Size size = card.size();
      if (place.span > 1) {
        // The gaps between the spanned columns belong to the card: two columns of 147 with a gap
        // of 10 make it 304 wide. Its height is left as measured.
        size.width = static_cast<float>(place.span) * width +
                     static_cast<float>(place.span - 1) * spaceBetweenColumns_;
        card.setSize(size);
      }
      card.setCenter(Point{x + size.width / 2, y + size.height / 2});
      updateLayoutAttributes(card, IndexPath::forItem(item, section));
      // Read after updateLayoutAttributes, so a height or position changed there moves the
      // following cards too. A card of 50 that was shifted down by 4 advances by 54.
      const float advance = card.size().height + (card.frame().minY() - y);
      y += advance;
      top += advance;
    }
    next += static_cast<std::size_t>(items);
    // Remembered for a following section that asks for the same column as the previous one.
    previous = place.column;
    // All spanned columns now end at the same depth, even those that were shorter before, so later
    // cards can't slip in beside or under the wide one.
    std::fill(first, first + place.span, top);
  }

  float deepest = 0;
  for (const float bottom : bottoms) deepest = std::max(deepest, contentInsets_.top + bottom);
  // With a deepest bottom of 158 and insets of 10 at the top and bottom, the content is 178 high.
  // Its width is the full bounds, insets included.
  contentSize_ = Size{available.width(), deepest + contentInsets_.bottom};
  // Stored last, so a lookup made by the delegate during the pass doesn't see half-placed entries.
  layoutAttributes_ = std::move(attributes);
}
