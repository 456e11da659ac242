#pragma once

// The native web views of the host window, laid over the device drawing.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/gfx/Rect.h"

namespace platform {

class WebKitWebViewEngine;

// Places each engine's native view over the device area at its web view's frame. The host
// window owns it; engines hold it weakly and leave it when they go.
class WebOverlay {
 public:
  // Maps a rectangle on the screen to the device area's coordinates.
  using ScreenToArea = std::function<Rect(const Rect&)>;

  // needsFrame: what the engines' news may have changed on the screen wants a frame.
  WebOverlay(GtkOverlay* overlay, ScreenToArea screenToArea, std::function<void()> needsFrame);
  ~WebOverlay();
  WebOverlay(const WebOverlay&) = delete;
  WebOverlay& operator=(const WebOverlay&) = delete;

  void add(GtkWidget* view, std::weak_ptr<WebKitWebViewEngine> engine);
  void remove(GtkWidget* view);
  // Once per frame: each engine reads its web view's placement again, for moves of its
  // superviews that the web view itself does not notice. Answers whether any changed.
  bool refresh();
  void requestFrame() const { needsFrame_(); }
  // The overlay places its children again.
  void relayout() const;

 private:
  static gboolean childPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                gpointer data);

  GtkOverlay* overlay_;
  ScreenToArea screenToArea_;
  std::function<void()> needsFrame_;
  gulong handler_ = 0;
  std::map<GtkWidget*, std::weak_ptr<WebKitWebViewEngine>> engines_;
};

}  // namespace platform
