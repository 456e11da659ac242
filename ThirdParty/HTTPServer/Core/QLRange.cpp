/*
 * Compares, prints and intersects byte ranges whose end() is exclusive.
 */
#include "ThirdParty/HTTPServer/Core/QLRange.h"

#include <algorithm>

int QLRange::ddrangeCompare(const QLRange& other) const {
  if (location != other.location) return location < other.location ? -1 : 1;
  if (length != other.length) return length < other.length ? -1 : 1;
  return 0;
}

std::string QLRange::description() const {
  return "{" + std::to_string(location) + ", " + std::to_string(length) + "}";
}

QLRange QLIntersectionRange(const QLRange& a, const QLRange& b) {
  // {0, 10} and {5, 10} pass this check and give location 5 and length 10 - 5 = 5. With touching
  // ranges, the subtraction gives 0.
  if (a.end() < b.location || b.end() < a.location) return {};
  const uint64_t location = std::max(a.location, b.location);
  return {location, std::min(a.end(), b.end()) - location};
}
