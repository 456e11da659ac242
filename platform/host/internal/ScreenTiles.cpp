/*
 * Cuts the compositor's frame into a grid of render nodes, kept row by row. A reset sizes the grid
 * and empties it, each update renders the damaged or still empty tiles again, and append hands the
 * held nodes to GTK in grid order. Updates rely on the transform and size from the last reset.
 */
#include "internal/ScreenTiles.h"

#include <algorithm>
#include <cmath>

#include "gfx/internal/ImageNative.h"

namespace platform {
namespace {

// In points: small enough that a spinner's frame renews little, few enough to cost nothing
// when unchanged.
constexpr float kTileSize = 64;

// A part tile counts as a whole one: 568 points give 8.875, so 9 tiles. A negative length gives
// none.
std::size_t tilesAlong(float length) {
  return static_cast<std::size_t>(std::ceil(std::max(length, 0.0f) / kTileSize));
}

// The picture's part in tile (in screen points) where the display shows it.
RenderNodePtr tileNode(const Image& picture, const Rect& tile, const DisplayTransform& display) {
  const Rect shown = display.toDisplay(tile);
  const graphene_rect_t bounds =
      GRAPHENE_RECT_INIT(shown.minX(), shown.minY(), shown.width(), shown.height());
  RenderNodePtr node(gsk_cairo_node_new(&bounds));
  cairo_t* cr = gsk_cairo_node_get_draw_context(node.get());
  const AffineTransform& t = display.screenToDisplay();
  // Cairo applies the last transform added first: a picture pixel is scaled to points, moved to
  // the tile's corner, then turned to the display.
  const cairo_matrix_t toDisplay{t.a, t.b, t.c, t.d, t.tx, t.ty};
  cairo_transform(cr, &toDisplay);
  cairo_translate(cr, tile.minX(), tile.minY());
  cairo_scale(cr, 1 / picture.scale(), 1 / picture.scale());
  cairo_set_source_surface(cr, picture.native().surface.get(), 0, 0);
  // Pixels land on pixels: the compositor draws at the display's scale.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_destroy(cr);
  return node;
}

}  // namespace

void ScreenTiles::reset(const DisplayTransform& display, Size screenSize) {
  display_ = display;
  screenSize_ = screenSize;
  columns_ = tilesAlong(screenSize.width);
  tiles_.clear();
  tiles_.resize(columns_ * tilesAlong(screenSize.height));
}

Rect ScreenTiles::tileRect(std::size_t index) const {
  // With 5 columns, index 7 is column 2 of row 1, at (128, 64). Zero columns leave no tiles, so
  // update never divides by zero.
  const Rect tile{static_cast<float>(index % columns_) * kTileSize,
                  static_cast<float>(index / columns_) * kTileSize, kTileSize, kTileSize};
  return tile.intersection({{0, 0}, screenSize_});
}

void ScreenTiles::update(const Compositor& compositor, const Rect& damage) {
  for (std::size_t index = 0; index < tiles_.size(); ++index) {
    const Rect tile = tileRect(index);
    // An empty tile is taken even outside the damage. Where the compositor gives no picture it
    // stays empty, so the next update tries again.
    if (tiles_[index] && !tile.intersects(damage)) continue;
    const auto picture = compositor.image(tile);
    tiles_[index] = picture ? tileNode(*picture, tile, display_) : nullptr;
  }
}

bool ScreenTiles::complete() const {
  if (tiles_.empty()) return false;
  for (const auto& tile : tiles_)
    if (!tile) return false;
  return true;
}

void ScreenTiles::append(GtkSnapshot* snapshot) const {
  for (const auto& tile : tiles_)
    if (tile) gtk_snapshot_append_node(snapshot, tile.get());
}

}  // namespace platform
