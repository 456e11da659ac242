#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace platform {

// "Not found" for text indexes and range locations.
inline constexpr std::int32_t kNotFound = std::numeric_limits<std::int32_t>::max();

// A range of UTF-16 code units: location and length.
struct TextRange {
  std::int32_t location = 0;
  std::int32_t length = 0;

  // One past the last index.
  std::int32_t max() const { return location + length; }
  // location <= index < max().
  bool contains(std::int32_t index) const { return index >= location && index < max(); }
  // Both ranges share at least one index.
  bool intersects(const TextRange& other) const;
  // The common part; an empty range at the larger location when they do not meet.
  TextRange intersection(const TextRange& other) const;
  // The smallest range covering both.
  TextRange unionWith(const TextRange& other) const;

  bool operator==(const TextRange&) const = default;
  // "{location, length}".
  std::string description() const;
};

}  // namespace platform
