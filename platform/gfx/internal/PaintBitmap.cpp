/*
 * Draws a bitmap as a cairo pattern whose matrix scales it to the rectangle and, when asked, turns
 * it over; a clip confines the paint to the rectangle.
 */
#include "platform/gfx/internal/PaintBitmap.h"

namespace platform {

void paintBitmap(cairo_t* cr, cairo_surface_t* bitmap, const Rect& rect, bool upright,
                 cairo_filter_t filter, double alpha) {
  if (rect.isEmpty()) return;
  const double kx = cairo_image_surface_get_width(bitmap) / rect.width();
  const double ky = cairo_image_surface_get_height(bitmap) / rect.height();
  cairo_matrix_t matrix;
  if (upright) {
    cairo_matrix_init(&matrix, kx, 0, 0, ky, -rect.minX() * kx, -rect.minY() * ky);
  } else {
    // Pattern y is (maxY - y) · ky. For y from 10 to 30 and 10 rows, ky is 0.5: y 30 reads row 0
    // and y 10 the bottom edge.
    cairo_matrix_init(&matrix, kx, 0, 0, -ky, -rect.minX() * kx, rect.maxY() * ky);
  }
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(bitmap));
  // Padding keeps the edge pixels from fading into the clear beyond the bitmap.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), filter);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  // Keeps the clip and the source from outlasting the call.
  cairo_save(cr);
  cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_clip(cr);
  cairo_set_source(cr, pattern.get());
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace platform
