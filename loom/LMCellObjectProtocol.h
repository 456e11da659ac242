#pragma once

#include <optional>

#include "platform/ui/TableViewCell.h"

// An object that names the cell class showing it in a table.
class LMCellObjectProtocol {
 public:
  virtual ~LMCellObjectProtocol() = default;

  // Null: the object names no class (a factory may still map one for it).
  virtual const platform::TableViewCellClass* cellClass() const = 0;
  // The style a new cell is made with; not implemented: Default.
  virtual std::optional<platform::TableViewCellStyle> cellStyle() const { return std::nullopt; }
};
