#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/IndexPath.h"

class VELCollectionViewColumnLayout;

// The column layout's questions to the collection view's delegate; empty answers take the
// layout's defaults.
class VELCollectionViewColumnLayoutDelegate : public platform::CollectionViewDelegate {
 public:
  // Asked for item 0 of every section of one item: a marker cell class makes it a marker
  // section. Null: an ordinary cell.
  virtual const platform::CollectionViewCellClass* cellClassForItemAtIndexPath(
      platform::CollectionView& collectionView, VELCollectionViewColumnLayout& layout,
      const platform::IndexPath& indexPath) = 0;
  // The height of the item's content at that width.
  virtual std::optional<float> heightForItemAtIndexPath(platform::CollectionView& /*view*/,
                                                        VELCollectionViewColumnLayout& /*layout*/,
                                                        float /*cellWidth*/,
                                                        const platform::IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  // kColumnIndexTypeSameAsPrevious keeps the section in the previous content section's column.
  static constexpr std::int32_t kColumnIndexTypeSameAsPrevious = 1;
  virtual std::optional<std::int32_t> columnIndexTypeForSection(
      platform::CollectionView& /*view*/, VELCollectionViewColumnLayout& /*layout*/,
      std::int32_t /*section*/) {
    return std::nullopt;
  }
  // Out of range: the shortest column.
  virtual std::optional<std::int32_t> columnIndexForSection(
      platform::CollectionView& /*view*/, VELCollectionViewColumnLayout& /*layout*/,
      std::int32_t /*section*/, std::int32_t /*numberOfColumns*/) {
    return std::nullopt;
  }
  // 0: every column.
  virtual std::optional<std::int32_t> columnSpanForSection(
      platform::CollectionView& /*view*/, VELCollectionViewColumnLayout& /*layout*/,
      std::int32_t /*section*/, std::int32_t /*numberOfColumns*/) {
    return std::nullopt;
  }
};
