/*
 * Cuts a bitmap into up to nine pieces by its caps and paints them into a destination rectangle.
 * Columns and rows are worked out separately by the same one-axis function, then crossed to give
 * the pieces. Drawing takes one of two ways: under an axis-aligned transform the boundaries are
 * snapped to device pixels and the pieces painted one by one, otherwise they are summed in a group
 * that is painted once. Source measures are bitmap pixels, while caps and destination are in user
 * space, with scale converting between them.
 */
#include "platform/gfx/internal/NineSlice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

// One column or row of the grid. The source part is in bitmap pixels, the destination part in user
// space; middle marks the part that may tile.
struct Span {
  float sourceStart = 0;
  float sourceLength = 0;
  float destinationStart = 0;
  float destinationLength = 0;
  bool middle = false;
};

// One axis of the grid: x' = scale · x + offset in device pixels.
struct GridAxis {
  double scale = 1;
  double offset = 0;

  // Rounds in device space and converts back. With scale 2 and offset 0.5, user 3.1 is device 6.7,
  // which rounds to 7 and returns as 3.25. The clamp keeps the boundary inside the destination
  // even when the nearest pixel edge lies outside it.
  float snap(float user, float lowest, float highest) const {
    const double device = std::round(scale * user + offset);
    return std::clamp(static_cast<float>((device - offset) / scale), lowest, highest);
  }
};

std::array<Span, 3> axisSpans(int pixels, float scale, float startCap, float endCap,
                              float destinationStart, float destinationLength,
                              const GridAxis* grid) {
  // The bitmap's length in points, the unit of the caps. The first cap has priority: the second
  // gets at most what is left, so together they never exceed the bitmap.
  const float size = static_cast<float>(pixels) / scale;
  startCap = std::clamp(startCap, 0.0f, size);
  endCap = std::clamp(endCap, 0.0f, size - startCap);

  float startLength = startCap;
  float endLength = endCap;
  // Only the drawn lengths shrink; the source pixels of the caps stay whole. Caps of 2 and 2 in a
  // destination of 3 are scaled by 0.75 to 1.5 each, which leaves the middle no length.
  if (startCap + endCap > destinationLength) {
    const float shrink = destinationLength / (startCap + endCap);
    startLength *= shrink;
    endLength *= shrink;
  }
  const float destinationEnd = destinationStart + destinationLength;
  float firstBoundary = destinationStart + startLength;
  float secondBoundary = destinationEnd - endLength;
  if (grid) {
    firstBoundary = grid->snap(firstBoundary, destinationStart, destinationEnd);
    // Its lower limit is the first boundary after snapping, so the two cannot cross.
    secondBoundary = grid->snap(secondBoundary, firstBoundary, destinationEnd);
  }

  // Rounding both caps up could claim a pixel twice, so the second is limited to the rest. With 3
  // pixels at scale 1 and caps of 1.5, the first takes 2 and the second 1.
  const int startPixels = std::clamp(static_cast<int>(std::lround(startCap * scale)), 0, pixels);
  const int endPixels =
      std::clamp(static_cast<int>(std::lround(endCap * scale)), 0, pixels - startPixels);
  int middleStart = startPixels;
  int middlePixels = pixels - startPixels - endPixels;
  // The middle still needs a source when the caps use up the bitmap. In the case of 2 and 1 out of
  // 3 pixels, it borrows pixel 2, which also belongs to the end cap.
  if (middlePixels <= 0) {
    middlePixels = 1;
    middleStart = std::min(startPixels, pixels - 1);
  }
  return {{
      {0, static_cast<float>(startPixels), destinationStart, firstBoundary - destinationStart,
       false},
      {static_cast<float>(middleStart), static_cast<float>(middlePixels), firstBoundary,
       secondBoundary - firstBoundary, true},
      {static_cast<float>(pixels - endPixels), static_cast<float>(endPixels), secondBoundary,
       destinationEnd - secondBoundary, false},
  }};
}

void paintPiece(cairo_t* cr, cairo_surface_t* bitmap, float scale, const NineSlicePiece& piece,
                cairo_filter_t filter, double alpha) {
  const Rect& s = piece.source;
  const Rect& d = piece.destination;
  // A surface of its own for the piece makes padding and repeating work on the piece's edges
  // instead of running into the neighbouring pieces.
  cairo_surface_t* slice =
      cairo_surface_create_for_rectangle(bitmap, s.minX(), s.minY(), s.width(), s.height());
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(slice));
  // The pattern holds its own reference to the slice.
  cairo_surface_destroy(slice);
  cairo_pattern_set_extend(pattern.get(),
                           piece.tileX || piece.tileY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), filter);
  // Pixels per user unit. Stretching 4 pixels over 8 points gives 0.5; tiling them at scale 2
  // gives 2, so 8 points span 16 pixels, or four repeats. Pieces without length were dropped
  // earlier, so the divisors are not zero.
  const double kx = piece.tileX ? scale : s.width() / d.width();
  const double ky = piece.tileY ? scale : s.height() / d.height();
  cairo_matrix_t matrix;
  // A pattern matrix maps user space to the pattern, so the destination's corner lands on the
  // slice's origin.
  cairo_matrix_init(&matrix, kx, 0, 0, ky, -d.minX() * kx, -d.minY() * ky);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_set_source(cr, pattern.get());
  cairo_rectangle(cr, d.minX(), d.minY(), d.width(), d.height());
  if (alpha >= 1) {
    cairo_fill(cr);
    return;
  }
  // Painting with alpha has no shape of its own, so the rectangle becomes a clip, which the
  // restore takes away before the next piece.
  cairo_save(cr);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace

std::vector<NineSlicePiece> nineSlicePieces(int pixelWidth, int pixelHeight, float scale,
                                            const EdgeInsets& caps, ImageResizingMode mode,
                                            const Rect& destination,
                                            const AffineTransform* pixelGrid) {
  std::vector<NineSlicePiece> pieces;
  // Returns no pieces for an empty bitmap or destination, or a scale that is not positive.
  if (pixelWidth <= 0 || pixelHeight <= 0 || scale <= 0 || destination.isEmpty()) return pieces;
  const Rect d = destination.standardized();
  // Only scale and translation are read from the grid, so it must not rotate or skew.
  const GridAxis gridX{pixelGrid ? pixelGrid->a : 1, pixelGrid ? pixelGrid->tx : 0};
  const GridAxis gridY{pixelGrid ? pixelGrid->d : 1, pixelGrid ? pixelGrid->ty : 0};
  const auto columns = axisSpans(pixelWidth, scale, caps.left, caps.right, d.minX(), d.width(),
                                 pixelGrid ? &gridX : nullptr);
  const auto rows = axisSpans(pixelHeight, scale, caps.top, caps.bottom, d.minY(), d.height(),
                              pixelGrid ? &gridY : nullptr);
  const bool tile = mode == ImageResizingMode::Tile;
  for (const Span& row : rows) {
    for (const Span& column : columns) {
      // Missing caps and a vanished middle fall out here: without caps just the centre piece
      // remains.
      if (row.sourceLength <= 0 || column.sourceLength <= 0 || row.destinationLength <= 0 ||
          column.destinationLength <= 0) {
        continue;
      }
      pieces.push_back(
          {{column.sourceStart, row.sourceStart, column.sourceLength, row.sourceLength},
           {column.destinationStart, row.destinationStart, column.destinationLength,
            row.destinationLength},
           tile && column.middle,
           tile && row.middle});
    }
  }
  return pieces;
}

void drawNineSlice(cairo_t* cr, cairo_surface_t* bitmap, float scale, const EdgeInsets& caps,
                   ImageResizingMode mode, const Rect& destination, cairo_filter_t filter,
                   double alpha) {
  const int width = cairo_image_surface_get_width(bitmap);
  const int height = cairo_image_surface_get_height(bitmap);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  // A mirrored axis still counts as aligned; a quarter turn does not and takes the group below.
  if (matrix.xy == 0 && matrix.yx == 0) {
    const AffineTransform grid{static_cast<float>(matrix.xx),
                               0,
                               0,
                               static_cast<float>(matrix.yy),
                               static_cast<float>(matrix.x0),
                               static_cast<float>(matrix.y0)};
    for (const NineSlicePiece& piece :
         nineSlicePieces(width, height, scale, caps, mode, destination, &grid)) {
      paintPiece(cr, bitmap, scale, piece, filter, alpha);
    }
    return;
  }
  // Turned pieces cannot meet on the pixel grid: partial coverages of neighbours are added up
  // in a group, so that their common edges come out whole.
  cairo_push_group(cr);
  // Applies inside the group only: popping it brings the caller's operator back for the final
  // paint.
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  for (const NineSlicePiece& piece :
       nineSlicePieces(width, height, scale, caps, mode, destination)) {
    // Full alpha here, since the group as a whole receives the caller's alpha once.
    paintPiece(cr, bitmap, scale, piece, filter, 1);
  }
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

}  // namespace platform
