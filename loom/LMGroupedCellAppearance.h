#pragma once

#include <optional>

// What a cell tells the grouped background about its look.
class LMGroupedCellAppearance {
 public:
  virtual ~LMGroupedCellAppearance() = default;
  // Not implemented: a divider is drawn below the cell.
  virtual std::optional<bool> drawsCellDivider() const { return std::nullopt; }
};
