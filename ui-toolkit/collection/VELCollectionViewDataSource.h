#pragma once

#include <optional>

#include "platform/ui/CollectionView.h"
#include "platform/ui/IndexPath.h"

// What a toolkit collection's data source answers beyond the platform's questions; asked of
// the data source (or a model's delegate) that also derives from this.
class VELCollectionViewDataSource {
 public:
  virtual ~VELCollectionViewDataSource() = default;
  // Whether the item may be swiped to show its delete button; empty: not answered.
  virtual std::optional<bool> canEditRowAtIndexPath(platform::CollectionView& /*collectionView*/,
                                                    const platform::IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
};
