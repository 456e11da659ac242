/*
 * Turns the section and item counts of a collection view into frames, and answers queries from the
 * stored result. prepareLayout does the work in one pass from top to bottom: a running y goes
 * through the header, top inset, lines, bottom inset and footer of a section, and where one
 * section ends the next begins. The delegate is asked for sizes and spacing during that pass
 * alone, so a changed answer shows only after an invalidation. Queries read sections_; the one
 * generation before it stays in previousSections_ for elements that are disappearing.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

namespace platform {
namespace {

// Whether [low, high) of an element meets [rectLow, rectHigh); an element of no extent counts
// where it stands, so a collapsed item still gets a view.
bool meetsOnAxis(float low, float high, float rectLow, float rectHigh) {
  // The high edge is exclusive: for a rectangle spanning 0 to 100, an element from 100 to 150 is
  // out, and so is an empty one at 100, while an empty one at 0 is in.
  if (low >= rectHigh) return false;
  return high > rectLow || (high == low && low >= rectLow);
}

bool meets(const Rect& frame, const Rect& rect) {
  return meetsOnAxis(frame.minX(), frame.maxX(), rect.minX(), rect.maxX()) &&
         meetsOnAxis(frame.minY(), frame.maxY(), rect.minY(), rect.maxY());
}

}  // namespace

const CollectionViewFlowLayoutClass& CollectionViewFlowLayoutClass::shared() {
  // isSubclassOf compares class objects by address, so the one instance must be shared by all
  // callers.
  static const CollectionViewFlowLayoutClass metadata;
  return metadata;
}

// Invalidates even when the value is unchanged, as do the setters below. Until the next
// prepareLayout, queries still answer with frames made from the old value.
void CollectionViewFlowLayout::setItemSize(Size size) {
  itemSize_ = size;
  invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(float spacing) {
  lineSpacing_ = spacing;
  invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(float spacing) {
  interitemSpacing_ = spacing;
  invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& inset) {
  sectionInset_ = inset;
  invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size) {
  headerSize_ = size;
  invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size) {
  footerSize_ = size;
  invalidateLayout();
}

void CollectionViewFlowLayout::prepareLayout() {
  // The old sections are moved out before anything is rebuilt, because the final attributes of
  // disappearing elements are looked up there. Each run replaces them, so only the layout just
  // before the current one can be asked.
  previousSections_ = std::move(sections_);
  sections_.clear();
  contentSize_ = {};
  const auto view = collectionView();
  // Without a collection view the layout stays empty, with a zero content size.
  if (!view) return;
  // The cast gives null when there is no delegate or it is of another kind, and the properties
  // then apply throughout. Holding the shared pointer keeps the delegate alive while the sections
  // ask it.
  const auto delegate =
      std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->delegate());
  const float width = view->bounds().width();
  // Kept for shouldInvalidateLayoutForBoundsChange, which compares new bounds with it.
  laidOutWidth_ = width;
  float y = 0;
  const std::int32_t count = view->numberOfSections();
  sections_.reserve(static_cast<std::size_t>(count));
  for (std::int32_t section = 0; section < count; ++section) {
    sections_.push_back(layOutSection(*view, delegate.get(), section, y, width));
    y = sections_.back().maxY;
  }
  contentSize_ = {width, y};
}

CollectionViewFlowLayout::SectionMetrics CollectionViewFlowLayout::metricsForSection(
    CollectionView& view, CollectionViewDelegateFlowLayout* delegate, std::int32_t section) {
  // Starts from the layout's own properties; each delegate answer then replaces one of them, and
  // an empty answer leaves it as it was.
  SectionMetrics metrics{sectionInset_, lineSpacing_, interitemSpacing_};
  if (!delegate) return metrics;
  metrics.inset = delegate->insetForSectionAtIndex(view, *this, section).value_or(metrics.inset);
  metrics.lineSpacing =
      delegate->minimumLineSpacingForSectionAtIndex(view, *this, section).value_or(lineSpacing_);
  metrics.interitemSpacing =
      delegate->minimumInteritemSpacingForSectionAtIndex(view, *this, section)
          .value_or(interitemSpacing_);
  return metrics;
}

// Lays out one section from top downwards and records the bottom in maxY, which the caller uses as
// the top of the next section.
CollectionViewFlowLayout::Section CollectionViewFlowLayout::layOutSection(
    CollectionView& view, CollectionViewDelegateFlowLayout* delegate, std::int32_t section,
    float top, float width) {
  const auto& kind = metadata().layoutAttributesClass();
  const IndexPath path = IndexPath::forItem(0, section);
  Section result;
  result.minY = top;
  float y = top;
  const float headerHeight =
      (delegate ? delegate->referenceSizeForHeaderInSection(view, *this, section) : std::nullopt)
          .value_or(headerSize_)
          .height;
  // With no height the pointer stays null, which later makes find answer null and collectInRect
  // skip the header. The footer works the same way.
  if (headerHeight > 0) {
    result.header = kind.makeForSupplementaryView(kCollectionElementKindSectionHeader, path);
    result.header->setFrame({0, y, width, headerHeight});
    y += headerHeight;
  }
  const SectionMetrics metrics = metricsForSection(view, delegate, section);
  y += metrics.inset.top;
  // y is passed by reference and comes back at the bottom of the last line. With no items it does
  // not move, so the section keeps just its two vertical insets.
  layOutItems(view, delegate, section, metrics, width, result, y);
  y += metrics.inset.bottom;
  const float footerHeight =
      (delegate ? delegate->referenceSizeForFooterInSection(view, *this, section) : std::nullopt)
          .value_or(footerSize_)
          .height;
  if (footerHeight > 0) {
    result.footer = kind.makeForSupplementaryView(kCollectionElementKindSectionFooter, path);
    result.footer->setFrame({0, y, width, footerHeight});
    y += footerHeight;
  }
  result.maxY = y;
  return result;
}

// Fills lines greedily: an item that no longer fits closes the current line and opens the next.
// With 320 available, 50 by 50 items and both spacings 10, five items take 5 * 50 + 4 * 10 = 290;
// a sixth would need 350, so it wraps. Twelve items give lines of 5, 5 and 2 at y offsets 0, 60
// and 120, and y ends at 170.
void CollectionViewFlowLayout::layOutItems(CollectionView& view,
                                           CollectionViewDelegateFlowLayout* delegate,
                                           std::int32_t section, const SectionMetrics& metrics,
                                           float width, Section& result, float& y) {
  const auto& kind = metadata().layoutAttributesClass();
  const float available = width - metrics.inset.left - metrics.inset.right;
  const std::int32_t count = view.numberOfItemsInSection(section);
  result.items.reserve(static_cast<std::size_t>(count));
  std::size_t lineStart = 0;
  float lineWidth = 0;
  for (std::int32_t item = 0; item < count; ++item) {
    const IndexPath path = IndexPath::forItem(item, section);
    const Size size =
        (delegate ? delegate->sizeForItemAtIndexPath(view, *this, path) : std::nullopt)
            .value_or(itemSize_);
    // The first item of a line is accepted whatever its width; otherwise an item wider than the
    // available space would close a line that holds nothing.
    const bool lineHasItems = result.items.size() > lineStart;
    if (lineHasItems && lineWidth + metrics.interitemSpacing + size.width > available) {
      // placeLine takes the items from lineStart to the end of the vector, so it must run before
      // the current item is pushed.
      placeLine(result, lineStart, metrics, width, y);
      y = result.lines.back().maxY + metrics.lineSpacing;
      lineStart = result.items.size();
      lineWidth = 0;
    }
    lineWidth += (result.items.size() > lineStart ? metrics.interitemSpacing : 0) + size.width;
    auto attributes = kind.makeForCell(path);
    // Only the size is known yet; placeLine reads it back and sets the position once the line is
    // complete.
    attributes->setSize(size);
    result.items.push_back(std::move(attributes));
  }
  // Places the last line, which no wrapping item has closed. Only an empty section has nothing
  // left here. No line spacing is added, since no line follows.
  if (result.items.size() > lineStart) {
    placeLine(result, lineStart, metrics, width, y);
    y = result.lines.back().maxY;
  }
}

// Positions the items from first to the end as one line whose top is y. For five items of width 50
// in 320, spare is 70 and the gap 70 / 4 = 17.5. The last line of a section is spread as well: two
// such items get a gap of 220 and stand at 0 and 270 from the left inset.
void CollectionViewFlowLayout::placeLine(Section& result, std::size_t first,
                                         const SectionMetrics& metrics, float width, float y) {
  const auto begin = result.items.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = result.items.end();
  const std::size_t count = result.items.size() - first;
  float itemsWidth = 0;
  float height = 0;
  for (auto it = begin; it != end; ++it) {
    itemsWidth += (*it)->size().width;
    height = std::max(height, (*it)->size().height);
  }
  const float available = width - metrics.inset.left - metrics.inset.right;
  const float spare = available - itemsWidth;
  // A lone item has no gap, and the test also avoids dividing by zero. It is centred below by half
  // the spare width instead.
  const float gap = count > 1 ? spare / static_cast<float>(count - 1) : 0;
  float x = metrics.inset.left + (count > 1 ? 0 : spare / 2);
  for (auto it = begin; it != end; ++it) {
    const Size size = (*it)->size();
    (*it)->setFrame({x, y + (height - size.height) / 2, size.width, size.height});
    x += size.width + gap;
  }
  // The range is stored as indices into items, with the end exclusive.
  result.lines.push_back({y, y + height, first, result.items.size()});
}

// Answers in layout order: header, items, footer, section by section. The pointers are the stored
// ones, not copies.
std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect) const {
  std::vector<AttributesPointer> result;
  if (rect.isNull()) return result;
  // The binary search relies on maxY not falling from one section to the next. A section ending
  // exactly at the top of the rectangle is kept, because an element of no height may stand on that
  // edge; meets makes the final decision.
  const auto first =
      std::lower_bound(sections_.begin(), sections_.end(), rect.minY(),
                       [](const Section& section, float minY) { return section.maxY < minY; });
  for (auto it = first; it != sections_.end() && it->minY <= rect.maxY(); ++it)
    collectInRect(*it, rect, result);
  return result;
}

void CollectionViewFlowLayout::collectInRect(const Section& section, const Rect& rect,
                                             std::vector<AttributesPointer>& result) {
  if (section.header && meets(section.header->frame(), rect)) result.push_back(section.header);
  // The same search over lines skips those above the rectangle, so a long section is not scanned
  // item by item. The lines only narrow the vertical range; each item is still tested on both
  // axes.
  const auto firstLine =
      std::lower_bound(section.lines.begin(), section.lines.end(), rect.minY(),
                       [](const Line& line, float minY) { return line.maxY < minY; });
  for (auto line = firstLine; line != section.lines.end() && line->minY < rect.maxY(); ++line)
    for (std::size_t i = line->first; i < line->end; ++i)
      if (meets(section.items[i]->frame(), rect)) result.push_back(section.items[i]);
  if (section.footer && meets(section.footer->frame(), rect)) result.push_back(section.footer);
}

// Looks up one stored element, with an empty kind standing for a cell. Headers and footers go by
// section alone, ignoring the item index. An index out of range, an unknown kind or a header or
// footer left out gives null.
CollectionViewFlowLayout::AttributesPointer CollectionViewFlowLayout::find(
    const std::vector<Section>& sections, std::string_view kind, const IndexPath& indexPath) {
  if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= sections.size())
    return nullptr;
  const Section& section = sections[static_cast<std::size_t>(indexPath.section)];
  if (kind == kCollectionElementKindSectionHeader) return section.header;
  if (kind == kCollectionElementKindSectionFooter) return section.footer;
  if (!kind.empty() || indexPath.item() < 0 ||
      static_cast<std::size_t>(indexPath.item()) >= section.items.size())
    return nullptr;
  return section.items[static_cast<std::size_t>(indexPath.item())];
}

// Works on a copy, since the stored attributes are shared with callers and clearing their alpha
// would hide the element in the layout itself.
CollectionViewFlowLayout::AttributesPointer CollectionViewFlowLayout::fading(
    const AttributesPointer& attributes) {
  if (!attributes) return nullptr;
  auto copy = attributes->copy();
  copy->setAlpha(0);
  return copy;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const {
  const auto found = find(sections_, {}, indexPath);
  return found ? found->copy() : nullptr;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    std::string_view kind, const IndexPath& indexPath) const {
  // find would take an empty kind for a cell and answer with an item.
  if (kind.empty()) return nullptr;
  const auto found = find(sections_, kind, indexPath);
  return found ? found->copy() : nullptr;
}

// A change of height or origin alone keeps the layout. Exact comparison works because
// laidOutWidth_ was read from the bounds unchanged.
bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) {
  return newBounds.width() != laidOutWidth_;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::initialLayoutAttributesForAppearingItemAtIndexPath(
    const IndexPath& indexPath) const {
  return fading(find(sections_, {}, indexPath));
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::finalLayoutAttributesForDisappearingItemAtIndexPath(
    const IndexPath& indexPath) const {
  // The index path is from before the update, so it is looked up in the previous sections; in
  // sections_ it could name another item or none.
  return fading(find(previousSections_, {}, indexPath));
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::initialLayoutAttributesForAppearingSupplementaryElementOfKind(
    std::string_view kind, const IndexPath& indexPath) const {
  return kind.empty() ? nullptr : fading(find(sections_, kind, indexPath));
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::finalLayoutAttributesForDisappearingSupplementaryElementOfKind(
    std::string_view kind, const IndexPath& indexPath) const {
  return kind.empty() ? nullptr : fading(find(previousSections_, kind, indexPath));
}

}  // namespace platform
