#pragma once

// Marks cells drawn as grouped cards: the cell style gives them card backgrounds.
class VELGroupedCollectionViewCell {
 public:
  virtual ~VELGroupedCollectionViewCell() = default;
};
