#pragma once

#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace platform {

class CollectionView;
class CollectionViewCell;

// Optional questions and news about items; an empty answer takes the default (allow), and the
// news answer whether they were handled. Only the user's touches ask and tell: selection made
// in code does not.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<bool> shouldHighlightItemAtIndexPath(CollectionView& /*collectionView*/,
                                                             const IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> shouldSelectItemAtIndexPath(CollectionView& /*collectionView*/,
                                                          const IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual bool didSelectItemAtIndexPath(CollectionView& /*collectionView*/,
                                        const IndexPath& /*indexPath*/) {
    return false;
  }
  virtual std::optional<bool> shouldDeselectItemAtIndexPath(CollectionView& /*collectionView*/,
                                                            const IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual bool didDeselectItemAtIndexPath(CollectionView& /*collectionView*/,
                                          const IndexPath& /*indexPath*/) {
    return false;
  }
  // Before a cell is shown for the item.
  virtual bool willDisplayCell(CollectionView& /*collectionView*/, CollectionViewCell& /*cell*/,
                               const IndexPath& /*indexPath*/) {
    return false;
  }
};

}  // namespace platform
