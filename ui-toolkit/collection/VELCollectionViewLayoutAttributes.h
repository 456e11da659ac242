#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"

class VELCollectionViewLayoutAttributesClass
    : public platform::CollectionViewLayoutAttributesClass {
 public:
  static const VELCollectionViewLayoutAttributesClass& shared();
  std::string_view name() const override { return "VELCollectionViewLayoutAttributes"; }
  const platform::CollectionViewLayoutAttributesClass* superclass() const override {
    return &platform::CollectionViewLayoutAttributesClass::shared();
  }

 protected:
  std::shared_ptr<platform::CollectionViewLayoutAttributes> make() const override;
};

// Attributes of a card item: they know how many items share its section, so the card's border
// can be drawn round the whole section.
class VELCollectionViewLayoutAttributes : public platform::CollectionViewLayoutAttributes {
 public:
  const platform::CollectionViewLayoutAttributesClass& metadata() const override {
    return VELCollectionViewLayoutAttributesClass::shared();
  }

  std::int32_t numberOfItems() const { return numberOfItems_; }
  void setNumberOfItems(std::int32_t count) { numberOfItems_ = count; }

  // The card border round a cell's content: thinner on high-resolution screens.
  static platform::EdgeInsets cellInsets();
  // Inside a section of several items only the first keeps its top and the last its bottom.
  static platform::EdgeInsets cellInsetsForItem(std::int32_t item, std::int32_t numberOfItems);

  // Insets the cell's content by the card border.
  static void layoutSubviewsOfCell(platform::CollectionViewCell& cell);
  // The same for the item's place in its section, with room for a divider below all but the
  // last item of cells that draw dividers.
  static void layoutSubviewsOfCell(platform::CollectionViewCell& cell, std::int32_t item,
                                   std::int32_t numberOfItems);
  static void applyContentViewInset(const platform::EdgeInsets& insets,
                                    platform::CollectionViewCell& cell);

  std::shared_ptr<platform::CollectionViewLayoutAttributes> copy() const override;
  bool isEqual(const platform::CollectionViewLayoutAttributes& other) const override;

 private:
  std::int32_t numberOfItems_ = 0;
};
