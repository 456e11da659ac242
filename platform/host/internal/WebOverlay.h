#pragma once

// The native web views of the host window, laid over the device drawing.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/gfx/Image.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

namespace platform {

class WebKitWebViewEngine;

// Places each engine's native view over the device area at its web view's frame, shown only in
// the view's live part (see WebViewPlacement). The host window owns it; engines hold it weakly
// and leave it when they go. Keys that a page had come back to the device area when the page is
// hidden or goes, and the wheel over a page that does not scroll itself scrolls what the device
// area shows there.
class WebOverlay {
 public:
  // Maps a rectangle on the screen to the device area's coordinates.
  using ScreenToArea = std::function<Rect(const Rect&)>;
  // The window's hooks: a frame is wanted (what the engines' news may have changed on the
  // screen); the keys go back to the device area; the wheel turned at a point of the device
  // area (by the controller's deltas), answering whether anything scrolled.
  struct Host {
    std::function<void()> needsFrame;
    std::function<void()> takeKeys;
    std::function<bool(GtkEventControllerScroll*, Point areaPoint, double dx, double dy)> wheel;
  };

  WebOverlay(GtkOverlay* overlay, ScreenToArea screenToArea, Host host);
  ~WebOverlay();
  WebOverlay(const WebOverlay&) = delete;
  WebOverlay& operator=(const WebOverlay&) = delete;

  // The view starts hidden.
  void add(GtkWidget* view, std::weak_ptr<WebKitWebViewEngine> engine);
  void remove(GtkWidget* view);
  void setShown(GtkWidget* view, bool shown);
  bool isShown(GtkWidget* view) const;
  // The picture drawn over the page at a place on the screen (what the app draws over it that
  // takes no touches); null for none.
  void setSeeThrough(GtkWidget* view, const std::shared_ptr<const Image>& picture,
                     const Rect& onScreen);
  // Once per frame: each engine reads its web view's placement again, for moves of its
  // superviews that the web view itself does not notice. Answers whether any changed.
  bool refresh();
  void requestFrame() const { host_.needsFrame(); }
  // The overlay places its children again.
  void relayout() const;

 private:
  struct Shown {
    GtkWidget* clip;
    std::weak_ptr<WebKitWebViewEngine> engine;
    // Where the pointer is over the clip, while it is.
    std::optional<Point> pointer;
    // What the clip draws over the page (a reference of ours, or null), and where.
    GdkTexture* seeThrough = nullptr;
    Rect seeThroughOnScreen;
  };

  static gboolean childPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                gpointer data);
  // Before a view that has the keys is hidden or goes, they go back to the device area.
  void giveBackKeys(GtkWidget* view) const;
  void followPointer(GtkWidget* clip);
  const Shown* find(GtkWidget* clip) const;
  Shown* find(GtkWidget* clip);

  GtkOverlay* overlay_;
  ScreenToArea screenToArea_;
  Host host_;
  gulong handler_ = 0;
  std::map<GtkWidget*, Shown> views_;
};

}  // namespace platform
