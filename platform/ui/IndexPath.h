#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace platform {

// A row (or item) in a section of a list; ordered by section, then row.
struct IndexPath {
  std::int32_t section = 0;
  std::int32_t row = 0;

  static IndexPath forRow(std::int32_t row, std::int32_t section) { return {section, row}; }
  static IndexPath forItem(std::int32_t item, std::int32_t section) { return {section, item}; }
  std::int32_t item() const { return row; }

  auto operator<=>(const IndexPath&) const = default;
  std::string description() const {
    return "{" + std::to_string(section) + ", " + std::to_string(row) + "}";
  }
};

}  // namespace platform
