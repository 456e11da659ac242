#pragma once

#include <string>

namespace platform {

// Distances inward from the four edges of a rectangle, in points.
struct EdgeInsets {
  float top = 0;
  float left = 0;
  float bottom = 0;
  float right = 0;

  bool operator==(const EdgeInsets&) const = default;
  // "{top, left, bottom, right}".
  std::string description() const;
};

}  // namespace platform
