// A grouped-cell background (a 44-point card image at 2x with 22-point caps) stretched over a
// 320 × 44 cell, through Image::drawInRect and, as the floor, with Cairo directly.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>

#include "gfx/internal/ImageNative.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

namespace {

using namespace platform;

constexpr float kScale = 2;
// In points, so 44 pixels at 2x. Two caps add up to the 44 points of the cell's height, which
// leaves no middle row to stretch.
constexpr float kCap = 22;
const Rect kCell{0, 0, 320, 44};

// Draws the card once, 88 x 88 pixels. The panel is inset by 4 points on the left and right, which
// leaves room for its shadow inside the bitmap.
std::shared_ptr<const Image> cardImage() {
  auto context = GraphicsContext::createBitmap({44, 44}, false, kScale);
  Path panel;
  panel.addRoundedRect({4, 0, 36, 44}, 5);
  // The shadow is part of the context's state, so it has to be set before the fill that casts it.
  context->setShadow({0, 1}, 4, Color::black().withAlpha(0.3f));
  context->setFillColor(Color::white(1));
  context->addPath(panel);
  context->fillPath();
  return context->makeImage()->resizable({kCap, kCap, kCap, kCap}, ImageResizingMode::Stretch);
}

void BM_NineSliceDrawInRect(benchmark::State& state) {
  const auto image = cardImage();
  auto context = GraphicsContext::createBitmap(kCell.size, false, kScale);
  for (auto _ : state) image->drawInRect(*context, kCell);
}
BENCHMARK(BM_NineSliceDrawInRect);

// Off the pixel grid the pieces are joined in a group so that their seams do not show.
void BM_NineSliceDrawInRectFractional(benchmark::State& state) {
  const auto image = cardImage();
  auto context = GraphicsContext::createBitmap(kCell.size, false, kScale);
  // 0.3 points are 0.6 pixels at 2x, so the edges of the pieces fall between pixels.
  for (auto _ : state) image->drawInRect(*context, kCell.offsetBy(0.3f, 0.3f));
}
BENCHMARK(BM_NineSliceDrawInRectFractional);

// The same nine fills straight on Cairo, without the context's state handling.
void BM_NineSlicePlainCairo(benchmark::State& state) {
  const auto image = cardImage();
  // Borrowed from the image, which has to outlive the loop; only the target and the context are
  // destroyed below.
  cairo_surface_t* bitmap = image->native().surface.get();
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 88);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, kScale, kScale);
  const double cap = kCap * kScale;
  // Source start and length in pixels, then target start and length in points. The middle column
  // stretches the single pixel column at 44 over 320 - 44 = 276 points.
  const double columns[][4] = {
      {0, cap, 0, kCap}, {cap, 1, kCap, 320 - 2 * kCap}, {cap, cap, 320 - kCap, kCap}};
  const double rows[][4] = {{0, cap, 0, kCap}, {cap, 1, kCap, 0}, {cap, cap, 0, kCap}};
  for (auto _ : state) {
    for (const auto& row : rows) {
      // The middle row has no height here; skipping it also keeps the divisions by row[3] below
      // away from zero.
      if (row[3] <= 0) continue;
      for (const auto& column : columns) {
        cairo_surface_t* piece =
            cairo_surface_create_for_rectangle(bitmap, column[0], row[0], column[1], row[1]);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(piece);
        // Repeats the piece's edge pixels outside it, so that filtering does not blend the borders
        // with transparency.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_matrix_t matrix;
        // A pattern matrix maps target to source. For the right column the scale is 44 / 22 = 2
        // and the offset -298 * 2 = -596, so x = 298 reads pixel 0 of the piece and x = 320 its
        // end at 44.
        cairo_matrix_init(&matrix, column[1] / column[3], 0, 0, row[1] / row[3],
                          -column[2] * column[1] / column[3], -row[2] * row[1] / row[3]);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, column[2], row[2], column[3], row[3]);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(piece);
      }
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(target);
}
BENCHMARK(BM_NineSlicePlainCairo);

}  // namespace

BENCHMARK_MAIN();
