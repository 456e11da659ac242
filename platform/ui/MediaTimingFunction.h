#pragma once

#include "platform/gfx/Point.h"

namespace platform {

// A cubic Bézier from (0, 0) to (1, 1) mapping elapsed time to progress.
class MediaTimingFunction {
 public:
  enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

  static MediaTimingFunction named(Name name);
  MediaTimingFunction(Point control1, Point control2) : c1_(control1), c2_(control2) {}

  Point control1() const { return c1_; }
  Point control2() const { return c2_; }
  float evaluate(float t) const;

  bool operator==(const MediaTimingFunction&) const = default;

 private:
  Point c1_;
  Point c2_;
};

}  // namespace platform
