#pragma once

#include <vector>

#include "platform/gfx/Color.h"

namespace platform {

// Colours at locations from 0 to 1 along a gradient, interpolated in device RGB.
class Gradient {
 public:
  struct Stop {
    float location = 0;
    Color::Rgba color;
  };

  // Colours (none of them a pattern) at the given locations, or spread evenly from 0 to 1 when
  // locations is empty; otherwise there must be one location per colour.
  explicit Gradient(const std::vector<Color>& colors, const std::vector<float>& locations = {});

  const std::vector<Stop>& stops() const { return stops_; }

 private:
  std::vector<Stop> stops_;
};

}  // namespace platform
