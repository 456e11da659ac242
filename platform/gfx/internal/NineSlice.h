#pragma once

// The pieces of a resizable image drawn into a rectangle.

#include <vector>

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
// pixel after the first cap stands for the middle.
std::vector<NineSlicePiece> nineSlicePieces(int pixelWidth, int pixelHeight, float scale,
                                            const EdgeInsets& caps, ImageResizingMode mode,
                                            const Rect& destination);

// Paints the pieces onto cr with its operator, alpha multiplied, without seams: pieces whose
// edges fall between device pixels are joined in a group first.
void drawNineSlice(cairo_t* cr, cairo_surface_t* bitmap, float scale,
                   const std::vector<NineSlicePiece>& pieces, cairo_filter_t filter, double alpha);

}  // namespace platform
