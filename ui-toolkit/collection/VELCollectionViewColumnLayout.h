#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "ui-toolkit/collection/VELCollectionViewLayoutAttributes.h"

class VELCollectionViewColumnLayoutDelegate;

class VELCollectionViewColumnLayoutClass : public platform::CollectionViewLayoutClass {
 public:
  static const VELCollectionViewColumnLayoutClass& shared();
  std::string_view name() const override { return "VELCollectionViewColumnLayout"; }
  const platform::CollectionViewLayoutClass* superclass() const override {
    return &platform::CollectionViewLayoutClass::shared();
  }
  const platform::CollectionViewLayoutAttributesClass& layoutAttributesClass() const override {
    return VELCollectionViewLayoutAttributesClass::shared();
  }
};

// Places each section of a collection view as one card in a column: in fixed columns started
// by begin-column marker sections, or, in masonry, in the currently shortest column. A section
// may span several columns. Items of a section touch; sections in a column are spaced apart.
// The collection view's delegate answers per section (VELCollectionViewColumnLayoutDelegate).
class VELCollectionViewColumnLayout : public platform::CollectionViewLayout {
 public:
  using AttributesPointer = std::shared_ptr<VELCollectionViewLayoutAttributes>;

  const platform::CollectionViewLayoutClass& metadata() const override {
    return VELCollectionViewColumnLayoutClass::shared();
  }

  std::int32_t minimumNumberOfColumns() const { return minimumNumberOfColumns_; }
  void setMinimumNumberOfColumns(std::int32_t count) { minimumNumberOfColumns_ = count; }
  // Of an item whose height the delegate doesn't give.
  float itemHeight() const { return itemHeight_; }
  void setItemHeight(float height) { itemHeight_ = height; }
  float verticalSpaceBetweenItems() const { return verticalSpaceBetweenItems_; }
  void setVerticalSpaceBetweenItems(float space) { verticalSpaceBetweenItems_ = space; }
  // These two invalidate the layout.
  float spaceBetweenColumns() const { return spaceBetweenColumns_; }
  void setSpaceBetweenColumns(float space);
  const platform::EdgeInsets& contentInsets() const { return contentInsets_; }
  void setContentInsets(const platform::EdgeInsets& insets);

  void prepareLayout() override;
  platform::Size collectionViewContentSize() const override { return contentSize_; }
  std::vector<std::shared_ptr<platform::CollectionViewLayoutAttributes>>
  layoutAttributesForElementsInRect(const platform::Rect& rect) const override;
  std::shared_ptr<platform::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const platform::IndexPath& indexPath) const override;
  // Against the size last laid out for: the collection view has the new bounds already.
  bool shouldInvalidateLayoutForBoundsChange(const platform::Rect& newBounds) override;
  void invalidateLayout() override;

  // Markers count as one entry; −1 before the first item.
  std::int32_t layoutAttributesIndexForItemAtIndexPath(const platform::IndexPath& indexPath);
  std::int32_t numberOfSections() const;
  std::int32_t numberOfItemsInSection(std::int32_t section) const;
  std::int32_t totalNumberOfItems() const;
  bool shouldBeginColumnAtSection(std::int32_t section);
  bool shouldBeginMasonryAtSection(std::int32_t section);
  bool isMetricSection(std::int32_t section);

  // The collection view's bounds, and that inset by the content insets.
  platform::Rect availableContentFrame() const;
  platform::Rect contentFrame() const;
  float columnWidth();
  float widthOfItemAtIndexPath(const platform::IndexPath& indexPath);
  float heightOfItemAtIndexPath(const platform::IndexPath& indexPath);
  std::int32_t columnIndexForItemAtIndexPath(const platform::IndexPath& indexPath);
  // Begin-column markers count only when the first section is one; at least the minimum, but
  // 0 without sections. Kept until the layout is invalidated.
  std::int32_t numberOfColumns();

 protected:
  // Lets a subclass move or resize an item once it is placed; moving it down pushes the items
  // below it down too.
  virtual void updateLayoutAttributes(VELCollectionViewLayoutAttributes& /*attributes*/,
                                      const platform::IndexPath& /*indexPath*/) {}

 private:
  struct Placement {
    std::int32_t column = 0;
    std::int32_t span = 1;
  };

  std::shared_ptr<VELCollectionViewColumnLayoutDelegate> delegate() const;
  bool isKindOfClass(const platform::CollectionViewCellClass& cellClass, std::int32_t section);
  std::vector<AttributesPointer> calculateItemDimensions();
  void calculateLayoutAttributes();
  Placement placementForSection(std::int32_t section, std::int32_t current, std::int32_t previous,
                                bool& masonry, const std::vector<float>& bottoms);

  std::vector<AttributesPointer> layoutAttributes_;
  platform::Size contentSize_;
  platform::Size laidOutSize_;
  std::int32_t numberOfColumns_ = -1;
  bool hasFixedColumns_ = false;
  std::int32_t minimumNumberOfColumns_ = 2;
  float itemHeight_ = 50;
  float spaceBetweenColumns_ = 10;
  float verticalSpaceBetweenItems_ = 10;
  platform::EdgeInsets contentInsets_{10, 10, 10, 10};
};
