#pragma once

#include <cmath>

#include "platform/gfx/Point.h"

namespace platform {

// How far apart two points are, for the tap tolerances of gestures.
inline float pointDistance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace platform
