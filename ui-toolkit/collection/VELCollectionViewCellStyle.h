#pragma once

#include <memory>

#include "platform/ui/CollectionView.h"
#include "ui-toolkit/common/VELCardStyle.h"

// Gives grouped collection cells the card background of their place in the section.
class VELCollectionViewCellScrollView;

class VELCollectionViewCellStyle : public VELCardStyle {
 public:
  // The nearest collection view among the cell and its ancestors; null when none.
  static std::shared_ptr<platform::CollectionView> parentCollectionViewForCell(
      platform::View& cell);

  void collectionViewWillDisplayCell(platform::CollectionView& collectionView,
                                     platform::CollectionViewCell& cell,
                                     const platform::IndexPath& indexPath);

 private:
  void decorate(platform::CollectionViewCell& cell, VELCollectionViewCellScrollView* container,
                bool first, bool last, bool divider, int tag);
};
