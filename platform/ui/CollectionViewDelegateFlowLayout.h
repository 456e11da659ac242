#pragma once

#include <cstdint>
#include <optional>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Size.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/IndexPath.h"

namespace platform {

class CollectionView;
class CollectionViewLayout;

// Per-item and per-section answers a flow layout takes from the collection view's delegate in
// place of its own properties; an empty answer takes the property.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
 public:
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView& /*collectionView*/,
                                                     CollectionViewLayout& /*layout*/,
                                                     const IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView& /*collectionView*/,
                                                           CollectionViewLayout& /*layout*/,
                                                           std::int32_t /*section*/) {
    return std::nullopt;
  }
  virtual std::optional<float> minimumLineSpacingForSectionAtIndex(
      CollectionView& /*collectionView*/, CollectionViewLayout& /*layout*/,
      std::int32_t /*section*/) {
    return std::nullopt;
  }
  virtual std::optional<float> minimumInteritemSpacingForSectionAtIndex(
      CollectionView& /*collectionView*/, CollectionViewLayout& /*layout*/,
      std::int32_t /*section*/) {
    return std::nullopt;
  }
  virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView& /*collectionView*/,
                                                              CollectionViewLayout& /*layout*/,
                                                              std::int32_t /*section*/) {
    return std::nullopt;
  }
  virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView& /*collectionView*/,
                                                              CollectionViewLayout& /*layout*/,
                                                              std::int32_t /*section*/) {
    return std::nullopt;
  }
};

}  // namespace platform
