#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "loom/LMObject.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"

class LMCollectionViewModel;

// Makes the cells (and, optionally, supplementary views) of a collection model's items.
class LMCollectionViewModelDelegate {
 public:
  virtual ~LMCollectionViewModelDelegate() = default;

  // Null when the object names no cell.
  virtual std::shared_ptr<platform::CollectionViewCell> cellForCollectionView(
      LMCollectionViewModel& model, platform::CollectionView& collectionView,
      const platform::IndexPath& indexPath, const LMObjectPtr& object) = 0;
  // A header, footer or other supplementary view; not implemented: none.
  virtual std::optional<std::shared_ptr<platform::CollectionReusableView>>
  viewForSupplementaryElementOfKind(LMCollectionViewModel& /*model*/,
                                    platform::CollectionView& /*collectionView*/,
                                    std::string_view /*kind*/,
                                    const platform::IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
};
