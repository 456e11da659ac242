#include "platform/gfx/internal/NineSlice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

// How far a device coordinate may be from a whole pixel and still count as on it.
constexpr double kPixelTolerance = 1e-3;

struct Span {
  float sourceStart = 0;
  float sourceLength = 0;
  float destinationStart = 0;
  float destinationLength = 0;
  bool middle = false;
};

std::array<Span, 3> axisSpans(int pixels, float scale, float startCap, float endCap,
                              float destinationStart, float destinationLength) {
  const float size = static_cast<float>(pixels) / scale;
  startCap = std::clamp(startCap, 0.0f, size);
  endCap = std::clamp(endCap, 0.0f, size - startCap);

  float startLength = startCap;
  float endLength = endCap;
  if (startCap + endCap > destinationLength) {
    const float shrink = destinationLength / (startCap + endCap);
    startLength *= shrink;
    endLength *= shrink;
  }
  const float middleLength = destinationLength - startLength - endLength;

  const int startPixels = std::clamp(static_cast<int>(std::lround(startCap * scale)), 0, pixels);
  const int endPixels =
      std::clamp(static_cast<int>(std::lround(endCap * scale)), 0, pixels - startPixels);
  int middleStart = startPixels;
  int middlePixels = pixels - startPixels - endPixels;
  if (middlePixels <= 0) {
    middlePixels = 1;
    middleStart = std::min(startPixels, pixels - 1);
  }
  return {{
      {0, static_cast<float>(startPixels), destinationStart, startLength, false},
      {static_cast<float>(middleStart), static_cast<float>(middlePixels),
       destinationStart + startLength, middleLength, true},
      {static_cast<float>(pixels - endPixels), static_cast<float>(endPixels),
       destinationStart + startLength + middleLength, endLength, false},
  }};
}

bool onWholePixel(double value) {
  return std::fabs(value - std::round(value)) < kPixelTolerance;
}

// Whether every piece edge lands on a device pixel boundary, so that pieces meet without
// partially covered pixels.
bool isPixelAligned(cairo_t* cr, const std::vector<NineSlicePiece>& pieces) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  if (matrix.xy != 0 || matrix.yx != 0) return false;
  return std::all_of(pieces.begin(), pieces.end(), [&](const NineSlicePiece& piece) {
    double x1 = piece.destination.minX(), y1 = piece.destination.minY();
    double x2 = piece.destination.maxX(), y2 = piece.destination.maxY();
    cairo_user_to_device(cr, &x1, &y1);
    cairo_user_to_device(cr, &x2, &y2);
    return onWholePixel(x1) && onWholePixel(y1) && onWholePixel(x2) && onWholePixel(y2);
  });
}

void fillPiece(cairo_t* cr, cairo_surface_t* bitmap, float scale, const NineSlicePiece& piece,
               cairo_filter_t filter) {
  const Rect& s = piece.source;
  const Rect& d = piece.destination;
  cairo_surface_t* slice =
      cairo_surface_create_for_rectangle(bitmap, s.minX(), s.minY(), s.width(), s.height());
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(slice));
  cairo_surface_destroy(slice);
  cairo_pattern_set_extend(pattern.get(),
                           piece.tileX || piece.tileY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), filter);
  const double kx = piece.tileX ? scale : s.width() / d.width();
  const double ky = piece.tileY ? scale : s.height() / d.height();
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, kx, 0, 0, ky, -d.minX() * kx, -d.minY() * ky);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_set_source(cr, pattern.get());
  cairo_rectangle(cr, d.minX(), d.minY(), d.width(), d.height());
  cairo_fill(cr);
}

}  // namespace

std::vector<NineSlicePiece> nineSlicePieces(int pixelWidth, int pixelHeight, float scale,
                                            const EdgeInsets& caps, ImageResizingMode mode,
                                            const Rect& destination) {
  std::vector<NineSlicePiece> pieces;
  if (pixelWidth <= 0 || pixelHeight <= 0 || scale <= 0 || destination.isEmpty()) return pieces;
  const Rect d = destination.standardized();
  const auto columns = axisSpans(pixelWidth, scale, caps.left, caps.right, d.minX(), d.width());
  const auto rows = axisSpans(pixelHeight, scale, caps.top, caps.bottom, d.minY(), d.height());
  const bool tile = mode == ImageResizingMode::Tile;
  for (const Span& row : rows) {
    for (const Span& column : columns) {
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

void drawNineSlice(cairo_t* cr, cairo_surface_t* bitmap, float scale,
                   const std::vector<NineSlicePiece>& pieces, cairo_filter_t filter, double alpha) {
  if (pieces.empty()) return;
  if (alpha >= 1 && isPixelAligned(cr, pieces)) {
    for (const NineSlicePiece& piece : pieces) fillPiece(cr, bitmap, scale, piece, filter);
    return;
  }
  // Partial coverages of neighbouring pieces add up to full coverage at their common edge.
  cairo_push_group(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  for (const NineSlicePiece& piece : pieces) fillPiece(cr, bitmap, scale, piece, filter);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

}  // namespace platform
