#pragma once

#include <memory>
#include <optional>

#include "loom/LMActions.h"
#include "platform/ui/CollectionViewDelegate.h"

// Sits in a collection view's delegate slot: items of actionable objects highlight and run their
// actions when tapped, when the collection's data source is an LMCollectionViewModel. Main
// thread only.
class LMCollectionViewActions : public LMActions, public platform::CollectionViewDelegate {
 public:
  using LMActions::LMActions;

  std::optional<bool> shouldHighlightItemAtIndexPath(platform::CollectionView& collectionView,
                                                     const platform::IndexPath& indexPath) override;
  bool didSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                const platform::IndexPath& indexPath) override;

 private:
  std::pair<LMObjectPtr, std::shared_ptr<LMObjectActions>> actionsAt(
      platform::CollectionView& collectionView, const platform::IndexPath& indexPath);
};
