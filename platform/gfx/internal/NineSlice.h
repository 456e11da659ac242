#pragma once

// The pieces of a resizable image drawn into a rectangle.

#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/internal/CairoPtr.h"

namespace platform {

struct NineSlicePiece {
  // In bitmap pixels.
  Rect source;
  // In user space.
  Rect destination;
  // Repeats the source at its natural size along that axis instead of stretching it.
  bool tileX = false;
  bool tileY = false;
};

// Caps keep their size; when the destination is narrower (or shorter) than the two caps, both
// shrink in proportion and the middle vanishes. When the caps leave no pixel between them, the
// pixel after the first cap stands for the middle. With a pixel grid (an axis-aligned user to
// device transform) the boundaries between pieces move to the nearest whole device pixel, so
// that neighbouring pieces never share a pixel.
std::vector<NineSlicePiece> nineSlicePieces(int pixelWidth, int pixelHeight, float scale,
                                            const EdgeInsets& caps, ImageResizingMode mode,
                                            const Rect& destination,
                                            const AffineTransform* pixelGrid = nullptr);

// Paints the bitmap (scale pixels per point), resizable with caps, into destination on cr with
// its operator, alpha multiplied, without seams between the pieces.
void drawNineSlice(cairo_t* cr, cairo_surface_t* bitmap, float scale, const EdgeInsets& caps,
                   ImageResizingMode mode, const Rect& destination, cairo_filter_t filter,
                   double alpha);

}  // namespace platform
