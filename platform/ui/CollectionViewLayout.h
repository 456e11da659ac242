#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/Rect.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/IndexPath.h"

namespace platform {

class CollectionView;

// What a layout class answers as a class: its name, superclass and the class of the
// attributes it makes.
class CollectionViewLayoutClass {
 public:
  static const CollectionViewLayoutClass& shared();
  virtual ~CollectionViewLayoutClass() = default;

  virtual std::string_view name() const { return "CollectionViewLayout"; }
  virtual const CollectionViewLayoutClass* superclass() const { return nullptr; }
  bool isSubclassOf(const CollectionViewLayoutClass& other) const;

  virtual const CollectionViewLayoutAttributesClass& layoutAttributesClass() const {
    return CollectionViewLayoutAttributesClass::shared();
  }

 protected:
  CollectionViewLayoutClass() = default;
};

// Places the elements of one collection view. The collection view calls prepareLayout once
// after every invalidation, before it asks anything else; the answers hold until the next
// invalidation. Attributes answered for a rectangle belong to the layout and are not changed by
// the caller; those answered for a single element are the caller's to change. Main thread only.
class CollectionViewLayout {
 public:
  CollectionViewLayout() = default;
  virtual ~CollectionViewLayout() = default;
  CollectionViewLayout(const CollectionViewLayout&) = delete;
  CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

  virtual const CollectionViewLayoutClass& metadata() const {
    return CollectionViewLayoutClass::shared();
  }

  // The collection view showing this layout, if any.
  std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }

  virtual void prepareLayout() {}
  virtual Size collectionViewContentSize() const { return {}; }
  // Every element whose frame meets the rectangle.
  virtual std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>
  layoutAttributesForElementsInRect(const Rect& rect) const;
  virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& indexPath) const;
  virtual std::shared_ptr<CollectionViewLayoutAttributes>
  layoutAttributesForSupplementaryViewOfKind(std::string_view kind,
                                             const IndexPath& indexPath) const;

  // Asked in the layout pass after the size of the bounds changed, with the new bounds, which
  // the collection view already has: a layout compares them with those it last laid out for.
  // True invalidates the layout.
  virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds);
  // The next layout pass of the collection view prepares the layout again.
  virtual void invalidateLayout();
  bool isValid() const { return valid_; }

  // Where an element inserted by an update starts and where a deleted one ends (old index
  // paths); null: it fades in or out where it stands.
  virtual std::shared_ptr<CollectionViewLayoutAttributes>
  initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& indexPath) const;
  virtual std::shared_ptr<CollectionViewLayoutAttributes>
  finalLayoutAttributesForDisappearingItemAtIndexPath(const IndexPath& indexPath) const;
  virtual std::shared_ptr<CollectionViewLayoutAttributes>
  initialLayoutAttributesForAppearingSupplementaryElementOfKind(std::string_view kind,
                                                                const IndexPath& indexPath) const;
  virtual std::shared_ptr<CollectionViewLayoutAttributes>
  finalLayoutAttributesForDisappearingSupplementaryElementOfKind(std::string_view kind,
                                                                 const IndexPath& indexPath) const;

  // Collection view use.
  void setCollectionView(std::weak_ptr<CollectionView> collectionView);
  // Prepares the layout when it was invalidated; false when it was valid already.
  bool prepareIfNeeded();

 private:
  std::weak_ptr<CollectionView> collectionView_;
  bool valid_ = false;
};

}  // namespace platform
