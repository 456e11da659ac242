#pragma once

#include <memory>

class VELCollectionViewCellScrollView;

// A toolkit collection cell: the cell style decorates it, and it may carry a swipe-to-delete
// container.
class VELCollectionViewCell {
 public:
  virtual ~VELCollectionViewCell() = default;
  // Whether the cell can carry a swipe-to-delete container at all.
  virtual bool takesScrollableContainerView() const { return false; }
  virtual std::shared_ptr<VELCollectionViewCellScrollView> scrollableContainerView() const {
    return nullptr;
  }
};
