/*
 * Turns what a widget last drew into a Cairo-backed image: the paintable is recorded as a render
 * node, rendered to a texture by the window's own renderer, and downloaded into an image surface.
 */
#include "internal/WidgetImage.h"

#include "gfx/internal/CairoPtr.h"
#include "gfx/internal/ImageNative.h"

namespace platform {

std::shared_ptr<const Image> renderWidget(GtkWidget* widget) {
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  auto image = renderWidgetPaintable(paintable, widget);
  g_object_unref(paintable);
  return image;
}

std::shared_ptr<const Image> renderWidgetPaintable(GdkPaintable* paintable, GtkWidget* widget) {
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  GtkNative* native = gtk_widget_get_native(widget);
  GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
  // Checked before anything is allocated, so this return has nothing to release.
  if (width <= 0 || height <= 0 || !renderer) return nullptr;
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  // GTK gives no node when the paintable recorded nothing.
  if (!node) return nullptr;
  const graphene_rect_t viewport =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
  gsk_render_node_unref(node);
  // The texture's default layout is Cairo's ARGB32 (premultiplied, native byte order).
  auto surface = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (surface) {
    // The download writes to the pixels behind Cairo's back: the flush ends its pending drawing
    // first, and marking the surface dirty afterwards makes it drop what it had cached.
    cairo_surface_flush(surface.get());
    gdk_texture_download(texture, cairo_image_surface_get_data(surface.get()),
                         static_cast<gsize>(cairo_image_surface_get_stride(surface.get())));
    cairo_surface_mark_dirty(surface.get());
  }
  g_object_unref(texture);
  return makeImage(std::move(surface), 1);
}

}  // namespace platform
