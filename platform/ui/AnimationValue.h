#pragma once

#include <variant>

#include "platform/gfx/Color.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"
#include "platform/gfx/Transform3D.h"

namespace platform {

// A value an animation moves a layer property through.
using AnimationValue = std::variant<float, Point, Size, Rect, Transform3D, Color>;

// The value a fraction t of the way from `from` to `to`; values of different kinds, and pattern
// colours, jump at the end.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, float t);

// Catmull-Rom through p1 and p2 with the neighbours p0 and p3, for cubic key frames.
AnimationValue interpolateCubic(const AnimationValue& p0, const AnimationValue& p1,
                                const AnimationValue& p2, const AnimationValue& p3, float t);

// The distance between two values, for paced key frames; 0 when it has no meaning.
float distanceBetween(const AnimationValue& a, const AnimationValue& b);

}  // namespace platform
