#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/IndexPath.h"

// News of a toolkit collection's swipe-to-delete editing, told to the collection's delegate when
// it also derives from this; each answers whether it was handled.
class VELCollectionViewDelegate {
 public:
  virtual ~VELCollectionViewDelegate() = default;
  virtual bool willBeginEditingRowAtIndexPath(platform::CollectionView& /*collectionView*/,
                                              const platform::IndexPath& /*indexPath*/) {
    return false;
  }
  virtual bool didEndEditingRowAtIndexPath(platform::CollectionView& /*collectionView*/,
                                           const platform::IndexPath& /*indexPath*/) {
    return false;
  }
};
