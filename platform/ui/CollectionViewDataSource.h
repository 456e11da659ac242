#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/IndexPath.h"

namespace platform {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

// What a collection view shows. Cells come from the collection view's dequeue methods.
class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;

  virtual std::int32_t numberOfItemsInSection(CollectionView& collectionView,
                                              std::int32_t section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(
      CollectionView& collectionView, const IndexPath& indexPath) = 0;

  // Optional: not implemented means one section.
  virtual std::optional<std::int32_t> numberOfSections(CollectionView& /*collectionView*/) {
    return std::nullopt;
  }
  // Optional: not implemented (or null) means the element shows no view.
  virtual std::optional<std::shared_ptr<CollectionReusableView>> viewForSupplementaryElementOfKind(
      CollectionView& /*collectionView*/, std::string_view /*kind*/,
      const IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
};

}  // namespace platform
