#pragma once

// Draws a layer tree with Cairo: transforms, opacity groups, clipping, masks, blurred shadows,
// background, contents or the drawn backing, shapes, sublayers by z-position and borders.

#include <cairo.h>

#include <functional>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Rect.h"

namespace platform {

class Layer;

struct RenderPass {
  // The media time whose presentation values are drawn.
  double time = 0;
  // Subtrees it answers true for are left out (they lie outside the damaged region).
  std::function<bool(const Layer&)> skip;
};

// Draws the layer (placed in its superlayer's space, which cr's matrix maps to the device).
void renderLayer(cairo_t* cr, Layer& layer, const RenderPass& pass);

// Draws the layer's own content at the context's CTM, as a snapshot does (its position and
// transform left out).
void renderLayerTreeInContext(Layer& layer, GraphicsContext& context);

// The device-space bounding box of a rectangle under a transform.
Rect deviceRect(const AffineTransform& transform, const Rect& rect);

}  // namespace platform
