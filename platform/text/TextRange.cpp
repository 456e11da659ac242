/*
 * Does range arithmetic on half-open intervals, from location up to but not including max().
 */
#include "platform/text/TextRange.h"

#include <algorithm>

#include "platform/core/Format.h"

namespace platform {

bool TextRange::intersects(const TextRange& other) const {
  // The strict comparison means an empty range intersects nothing, even inside the other.
  return std::max(location, other.location) < std::min(max(), other.max());
}

TextRange TextRange::intersection(const TextRange& other) const {
  const std::int32_t start = std::max(location, other.location);
  const std::int32_t end = std::min(max(), other.max());
  // For {0, 3} and {5, 2}, start is 5 and end 3, so the result is {5, 0}.
  return {start, std::max(0, end - start)};
}

TextRange TextRange::unionWith(const TextRange& other) const {
  const std::int32_t start = std::min(location, other.location);
  return {start, std::max(max(), other.max()) - start};
}

std::string TextRange::description() const {
  return format("{%d, %d}", location, length);
}

}  // namespace platform
