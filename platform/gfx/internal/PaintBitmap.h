#pragma once

#include "platform/gfx/Rect.h"
#include "platform/gfx/internal/CairoPtr.h"

namespace platform {

// Paints the whole bitmap scaled into rect (user space) with cr's operator, alpha multiplied:
// its first row at rect's minimum y when upright, else at rect's maximum y.
void paintBitmap(cairo_t* cr, cairo_surface_t* bitmap, const Rect& rect, bool upright,
                 cairo_filter_t filter, double alpha);

}  // namespace platform
