/*
 * Supplies the neutral defaults of a layout and runs its validity cycle. A layout starts invalid;
 * prepareIfNeeded marks it valid and calls prepareLayout, and invalidateLayout or a new collection
 * view makes it invalid again. The base class places nothing, so subclasses override the queries
 * they can answer.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/core/Assert.h"
#include "platform/ui/CollectionView.h"

namespace platform {

const CollectionViewLayoutClass& CollectionViewLayoutClass::shared() {
  static const CollectionViewLayoutClass metadata;
  return metadata;
}

// A class counts as a subclass of itself. The walk up the superclasses compares addresses, so each
// class must answer with one shared object.
bool CollectionViewLayoutClass::isSubclassOf(const CollectionViewLayoutClass& other) const {
  for (const CollectionViewLayoutClass* c = this; c; c = c->superclass())
    if (c == &other) return true;
  return false;
}

std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>
CollectionViewLayout::layoutAttributesForElementsInRect(const Rect& /*rect*/) const {
  return {};
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayout::layoutAttributesForItemAtIndexPath(const IndexPath& /*indexPath*/) const {
  return nullptr;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(
    std::string_view /*kind*/, const IndexPath& /*indexPath*/) const {
  return nullptr;
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect& /*newBounds*/) {
  return false;
}

void CollectionViewLayout::invalidateLayout() {
  PLATFORM_ASSERT_MAIN_THREAD();
  valid_ = false;
  // With no living collection view the layout is only marked, and is prepared whenever
  // prepareIfNeeded is next called.
  if (auto view = collectionView()) view->setNeedsLayout();
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayout::initialLayoutAttributesForAppearingItemAtIndexPath(
    const IndexPath& /*indexPath*/) const {
  return nullptr;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayout::finalLayoutAttributesForDisappearingItemAtIndexPath(
    const IndexPath& /*indexPath*/) const {
  return nullptr;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayout::initialLayoutAttributesForAppearingSupplementaryElementOfKind(
    std::string_view /*kind*/, const IndexPath& /*indexPath*/) const {
  return nullptr;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayout::finalLayoutAttributesForDisappearingSupplementaryElementOfKind(
    std::string_view /*kind*/, const IndexPath& /*indexPath*/) const {
  return nullptr;
}

void CollectionViewLayout::setCollectionView(std::weak_ptr<CollectionView> collectionView) {
  collectionView_ = std::move(collectionView);
  // Frames worked out for one view's width and items do not hold for another.
  valid_ = false;
}

// A nested call from within prepareLayout returns false. If prepareLayout invalidates the layout,
// valid_ stays false afterwards and the next call prepares again.
bool CollectionViewLayout::prepareIfNeeded() {
  if (valid_) return false;
  // Valid first: a prepareLayout that asks the collection view about itself must not recurse.
  valid_ = true;
  prepareLayout();
  return true;
}

}  // namespace platform
