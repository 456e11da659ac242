#pragma once

#include <cstdint>
#include <string>

// A byte range: the bytes from location to location + length - 1.
struct QLRange {
  uint64_t location = 0;
  uint64_t length = 0;

  uint64_t end() const { return location + length; }
  // Orders by location, then by length: -1 when this comes first, 1 when later, 0 when equal.
  int ddrangeCompare(const QLRange& other) const;
  std::string description() const;

  bool operator==(const QLRange&) const = default;
};

// The overlap of two ranges; (0, 0) when one ends before the other begins. Ranges that only
// touch intersect with length 0.
QLRange QLIntersectionRange(const QLRange& a, const QLRange& b);
