#pragma once

#include "platform/gfx/Size.h"

namespace platform {
class TextView;
class View;
}  // namespace platform

// The size the view wants at that width with unbounded height (its sizeThatFits for the width
// and the largest finite float).
platform::Size plx_sizeThatFitsWidth(const platform::View& view, float width);

// The text view measured at its text's one-line width plus 16 points (the text container's
// padding), but at most maxWidth.
platform::Size plx_sizeThatFitsMaxWidth(const platform::TextView& textView, float maxWidth);
