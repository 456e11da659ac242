#include "internal/WebOverlay.h"

#include <cmath>
#include <utility>
#include <vector>

#include "internal/WebKitWebViewEngine.h"

namespace platform {

WebOverlay::WebOverlay(GtkOverlay* overlay, ScreenToArea screenToArea,
                       std::function<void()> needsFrame)
    : overlay_(overlay),
      screenToArea_(std::move(screenToArea)),
      needsFrame_(std::move(needsFrame)) {
  handler_ = g_signal_connect(overlay_, "get-child-position", G_CALLBACK(childPosition), this);
}

WebOverlay::~WebOverlay() {
  g_signal_handler_disconnect(overlay_, handler_);
  for (const auto& [view, engine] : engines_) gtk_overlay_remove_overlay(overlay_, view);
}

void WebOverlay::add(GtkWidget* view, std::weak_ptr<WebKitWebViewEngine> engine) {
  engines_[view] = std::move(engine);
  gtk_overlay_add_overlay(overlay_, view);
}

void WebOverlay::remove(GtkWidget* view) {
  if (engines_.erase(view) > 0) gtk_overlay_remove_overlay(overlay_, view);
}

bool WebOverlay::refresh() {
  // An engine may go while it refreshes (its web view's owner drops it).
  std::vector<std::shared_ptr<WebKitWebViewEngine>> live;
  for (const auto& [view, engine] : engines_) {
    if (auto strong = engine.lock()) live.push_back(std::move(strong));
  }
  bool changed = false;
  for (const auto& engine : live) changed = engine->refreshPlacement() || changed;
  return changed;
}

void WebOverlay::relayout() const {
  gtk_widget_queue_allocate(GTK_WIDGET(overlay_));
}

gboolean WebOverlay::childPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                   gpointer data) {
  const auto& self = *static_cast<WebOverlay*>(data);
  const auto found = self.engines_.find(child);
  const auto engine = found == self.engines_.end() ? nullptr : found->second.lock();
  if (!engine) return FALSE;
  const Rect frame = self.screenToArea_(engine->placement().frameOnScreen);
  allocation->x = static_cast<int>(std::lround(frame.origin.x));
  allocation->y = static_cast<int>(std::lround(frame.origin.y));
  allocation->width = static_cast<int>(std::lround(frame.size.width));
  allocation->height = static_cast<int>(std::lround(frame.size.height));
  return TRUE;
}

}  // namespace platform
