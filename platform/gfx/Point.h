#pragma once

#include <string>

namespace platform {

// A point in a two-dimensional coordinate space, in points.
struct Point {
  float x = 0;
  float y = 0;

  bool operator==(const Point&) const = default;
  // "{x, y}".
  std::string description() const;
};

}  // namespace platform
