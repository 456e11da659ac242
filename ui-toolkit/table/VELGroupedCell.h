#pragma once

// Marks a cell that the cell style gives a card background.
class VELGroupedCell {
 public:
  virtual ~VELGroupedCell() = default;
};

// Marks a cell that shows the table's background instead of a card.
class VELTransparentCell {
 public:
  virtual ~VELTransparentCell() = default;
};
