#pragma once

// The screen's picture as render nodes for GTK's renderer.

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "platform/gfx/Rect.h"
#include "platform/host/DisplayTransform.h"
#include "platform/ui/Compositor.h"

namespace platform {

struct RenderNodeUnref {
  void operator()(GskRenderNode* node) const { gsk_render_node_unref(node); }
};
using RenderNodePtr = std::unique_ptr<GskRenderNode, RenderNodeUnref>;

// The compositor's frame in tiles, one render node each, turned upright as the display shows
// it. A frame replaces the tiles it damaged only: GTK's renderer redraws what differs from its
// last frame, and the other tiles stay the same nodes, so it repaints only what changed.
class ScreenTiles {
 public:
  // Forgets every tile: the screen's size or scale, or the way it shows, changed.
  void reset(const DisplayTransform& display, Size screenSize);
  // Takes the part of the compositor's last frame that damage (in points) touches, and every
  // tile not taken yet.
  void update(const Compositor& compositor, const Rect& damage);
  // Whether a whole frame was taken since the last reset.
  bool complete() const;
  void append(GtkSnapshot* snapshot) const;

 private:
  Rect tileRect(std::size_t index) const;

  DisplayTransform display_;
  Size screenSize_;
  std::size_t columns_ = 0;
  std::vector<RenderNodePtr> tiles_;
};

}  // namespace platform
