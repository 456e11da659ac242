#pragma once

#include <string>

namespace platform {

// A width and a height, in points. Negative values are allowed (a rectangle standardises them).
struct Size {
  float width = 0;
  float height = 0;

  bool operator==(const Size&) const = default;
  // "{width, height}".
  std::string description() const;
};

}  // namespace platform
