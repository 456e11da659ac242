/*
 * Keeps native web views laid over a GTK overlay, each wrapped in a clip widget that is the
 * overlay's direct child. Placement is pulled, not pushed: relayout queues an allocation, GTK then
 * emits get-child-position, and childPosition asks the engine for its placement and lays out clip,
 * page and cover together. The map is keyed by the view, which callers know, while GTK's callbacks
 * hand over the clip and look their entry up through find. Entries hold engines weakly, so layout,
 * wheel and refresh lock the engine first and pass over one that has gone.
 */
#include "internal/WebOverlay.h"

#include <cmath>
#include <utility>
#include <vector>

#include "gfx/internal/ImageNative.h"
#include "internal/WebClip.h"
#include "internal/WebKitWebViewEngine.h"

namespace platform {
namespace {

// Rounds the edges and takes the size from them, so rectangles that share an edge still meet.
// Edges at 0.4 and 10.6 become 0 and 11, a width of 11, where rounding the width of 10.2 alone
// gives 10.
GdkRectangle rounded(const Rect& rect) {
  const auto whole = [](float value) { return static_cast<int>(std::lround(value)); };
  const int x = whole(rect.minX());
  const int y = whole(rect.minY());
  return {x, y, whole(rect.maxX()) - x, whole(rect.maxY()) - y};
}

}  // namespace

WebOverlay::WebOverlay(GtkOverlay* overlay, ScreenToArea screenToArea, Host host)
    : overlay_(overlay), screenToArea_(std::move(screenToArea)), host_(std::move(host)) {
  handler_ = g_signal_connect(overlay_, "get-child-position", G_CALLBACK(childPosition), this);
}

WebOverlay::~WebOverlay() {
  g_signal_handler_disconnect(overlay_, handler_);
  // remove erases from views_, so the keys are copied out before the loop that calls it.
  std::vector<GtkWidget*> views;
  for (const auto& [view, shown] : views_) views.push_back(view);
  for (GtkWidget* view : views) remove(view);
}

void WebOverlay::add(GtkWidget* view, std::weak_ptr<WebKitWebViewEngine> engine) {
  GtkWidget* clip = webClipNew(view);
  gtk_widget_set_visible(clip, FALSE);
  // The entry has to be there before the clip joins the overlay: childPosition finds the engine
  // through it.
  views_[view] = Shown{clip, std::move(engine), std::nullopt, nullptr, {}};
  followPointer(clip);
  gtk_overlay_add_overlay(overlay_, clip);
}

void WebOverlay::remove(GtkWidget* view) {
  const auto found = views_.find(view);
  if (found == views_.end()) return;
  GtkWidget* clip = found->second.clip;
  if (found->second.seeThrough) g_object_unref(found->second.seeThrough);
  views_.erase(found);
  // Needs the view still in the window: once unparented, it has no root to ask for the focus.
  giveBackKeys(view);
  // The clip may outlive its place here (a reference of GTK's): its input stops calling here.
  GListModel* controllers = gtk_widget_observe_controllers(clip);
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    gpointer controller = g_list_model_get_item(controllers, i);
    g_signal_handlers_disconnect_by_data(controller, this);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  // The view stays its engine's.
  g_object_ref(view);
  // The clip's reference to the view goes here; the one just taken keeps the view alive until the
  // clip is out too.
  gtk_widget_unparent(view);
  gtk_overlay_remove_overlay(overlay_, clip);
  g_object_unref(view);
}

void WebOverlay::setShown(GtkWidget* view, bool shown) {
  const auto found = views_.find(view);
  if (found == views_.end()) return;
  if (!shown) giveBackKeys(view);
  gtk_widget_set_visible(found->second.clip, shown);
}

namespace {

// The picture as a texture of GDK's (a new reference), or null.
GdkTexture* textureOf(const Image& picture) {
  cairo_surface_t* surface = picture.native().surface.get();
  if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return nullptr;
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (width <= 0 || height <= 0) return nullptr;
  // The pixels are copied, so the texture does not depend on the surface afterwards. Rows count
  // with their stride: 5 rows of 40 bytes make 200.
  GBytes* bytes = g_bytes_new(cairo_image_surface_get_data(surface),
                              static_cast<gsize>(stride) * static_cast<gsize>(height));
  // Cairo's ARGB32 is GDK's default layout.
  GdkTexture* texture =
      gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, static_cast<gsize>(stride));
  g_bytes_unref(bytes);
  return texture;
}

}  // namespace

void WebOverlay::setSeeThrough(GtkWidget* view, const std::shared_ptr<const Image>& picture,
                               const Rect& onScreen) {
  const auto found = views_.find(view);
  if (found == views_.end()) return;
  Shown& shown = found->second;
  if (shown.seeThrough) g_object_unref(shown.seeThrough);
  // A null picture, an empty place or a surface that textureOf does not take all leave the page
  // without a cover.
  shown.seeThrough = picture && !onScreen.isEmpty() ? textureOf(*picture) : nullptr;
  shown.seeThroughOnScreen = onScreen;
  // Placed with the clip's next allocation.
  relayout();
}

bool WebOverlay::isShown(GtkWidget* view) const {
  const auto found = views_.find(view);
  return found != views_.end() && gtk_widget_get_visible(found->second.clip);
}

void WebOverlay::giveBackKeys(GtkWidget* view) const {
  GtkRoot* root = gtk_widget_get_root(view);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  // The focus may be the view or a widget inside it; gtk_widget_is_ancestor does not count a
  // widget as its own ancestor.
  if (focus && (focus == view || gtk_widget_is_ancestor(focus, view))) host_.takeKeys();
}

bool WebOverlay::refresh() {
  // An engine may go while it refreshes (its web view's owner drops it).
  std::vector<std::shared_ptr<WebKitWebViewEngine>> live;
  for (const auto& [view, shown] : views_) {
    if (auto strong = shown.engine.lock()) live.push_back(std::move(strong));
  }
  bool changed = false;
  // The call stands left of the ||, so a change in one engine does not keep the later ones from
  // refreshing.
  for (const auto& engine : live) changed = engine->refreshPlacement() || changed;
  return changed;
}

void WebOverlay::relayout() const {
  gtk_widget_queue_allocate(GTK_WIDGET(overlay_));
}

const WebOverlay::Shown* WebOverlay::find(GtkWidget* clip) const {
  for (const auto& [view, shown] : views_)
    if (shown.clip == clip) return &shown;
  return nullptr;
}

WebOverlay::Shown* WebOverlay::find(GtkWidget* clip) {
  return const_cast<Shown*>(std::as_const(*this).find(clip));
}

// The wheel over a page that does not scroll itself (its view lies in a scroll view of the
// app's) scrolls what the device area shows under the pointer, before the page sees it.
void WebOverlay::followPointer(GtkWidget* clip) {
  GtkEventController* motion = gtk_event_controller_motion_new();
  auto follow = +[](GtkEventControllerMotion* controller, double x, double y, gpointer data) {
    GtkWidget* clip = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    if (auto* shown = static_cast<WebOverlay*>(data)->find(clip))
      shown->pointer = Point{static_cast<float>(x), static_cast<float>(y)};
  };
  g_signal_connect(motion, "enter", G_CALLBACK(follow), this);
  g_signal_connect(motion, "motion", G_CALLBACK(follow), this);
  g_signal_connect(
      motion, "leave", G_CALLBACK(+[](GtkEventControllerMotion* controller, gpointer data) {
        GtkWidget* clip = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
        if (auto* shown = static_cast<WebOverlay*>(data)->find(clip)) shown->pointer.reset();
      }),
      this);
  gtk_widget_add_controller(clip, motion);

  GtkEventController* wheel =
      gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  // In the capture phase the clip gets the wheel before the page inside it, which could otherwise
  // use the event up.
  gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
  g_signal_connect(
      wheel, "scroll",
      G_CALLBACK(+[](GtkEventControllerScroll* controller, double dx, double dy,
                     gpointer data) -> gboolean {
        const auto& self = *static_cast<WebOverlay*>(data);
        GtkWidget* clip = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
        const Shown* shown = self.find(clip);
        const auto engine = shown ? shown->engine.lock() : nullptr;
        // FALSE lets the event go on to the page. Without a known pointer there is no point to
        // scroll at.
        if (!engine || engine->scrollsItself() || !shown->pointer) return FALSE;
        // The pointer is kept in the clip's coordinates, the hook wants the device area's, which
        // is the overlay's main child. With that child at the overlay's origin and the clip at
        // (100, 50), a pointer at (10, 5) becomes (110, 55).
        const graphene_point_t in = GRAPHENE_POINT_INIT(shown->pointer->x, shown->pointer->y);
        graphene_point_t out;
        if (!gtk_widget_compute_point(clip, gtk_overlay_get_child(self.overlay_), &in, &out))
          return FALSE;
        self.host_.wheel(controller, {out.x, out.y}, dx, dy);
        // Not the page's, whether the app scrolled or not.
        return TRUE;
      }),
      this);
  gtk_widget_add_controller(clip, wheel);
}

gboolean WebOverlay::childPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                   gpointer data) {
  const auto& self = *static_cast<WebOverlay*>(data);
  const Shown* shown = self.find(child);
  const auto engine = shown ? shown->engine.lock() : nullptr;
  if (!engine) return FALSE;
  const auto& placement = engine->placement();
  *allocation = rounded(self.screenToArea_(placement.liveOnScreen));
  GdkRectangle frame = rounded(self.screenToArea_(placement.frameOnScreen));
  // The page is placed relative to its clip. With the live part at y 100 and the frame at y 40,
  // the page starts at -60, so its top 60 points lie outside the clip.
  frame.x -= allocation->x;
  frame.y -= allocation->y;
  webClipPlaceChild(child, frame);
  graphene_rect_t coverPlace = GRAPHENE_RECT_INIT(0, 0, 0, 0);
  if (shown->seeThrough) {
    const Rect cover = self.screenToArea_(shown->seeThroughOnScreen);
    coverPlace = GRAPHENE_RECT_INIT(cover.minX() - static_cast<float>(allocation->x),
                                    cover.minY() - static_cast<float>(allocation->y),
                                    cover.width(), cover.height());
  }
  // Also called with a null texture, so that a cover taken away by setSeeThrough leaves the clip
  // at this allocation.
  webClipSetCover(child, shown->seeThrough, coverPlace);
  return TRUE;
}

}  // namespace platform
