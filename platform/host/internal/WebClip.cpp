/*
 * A widget that holds a child at a place set from outside, cuts off what reaches beyond its own
 * bounds, and can draw a texture over the child. Moving the child queues an allocation, where the
 * stored place is applied; changing the cover only queues a redraw.
 */
#include "internal/WebClip.h"

namespace platform {
namespace {

struct WebClip {
  GtkWidget parent;
  GdkRectangle place;
  GdkTexture* cover;  // a reference of ours, or null
  graphene_rect_t coverPlace;
};

struct WebClipClass {
  GtkWidgetClass parent;
};

G_DEFINE_TYPE(WebClip, web_clip, GTK_TYPE_WIDGET)

void web_clip_init(WebClip* clip) {
  gtk_widget_set_overflow(GTK_WIDGET(clip), GTK_OVERFLOW_HIDDEN);
}

void web_clip_class_init(WebClipClass* clipClass) {
  auto* widgetClass = GTK_WIDGET_CLASS(clipClass);
  // Asks for no space whatever the child's size, so its own size comes from its parent's layout. A
  // baseline of -1 means none.
  widgetClass->measure = +[](GtkWidget*, GtkOrientation, int, int* minimum, int* natural,
                             int* minimumBaseline, int* naturalBaseline) {
    *minimum = *natural = 0;
    *minimumBaseline = *naturalBaseline = -1;
  };
  widgetClass->snapshot = +[](GtkWidget* widget, GtkSnapshot* snapshot) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child))
      gtk_widget_snapshot_child(widget, child, snapshot);
    // Appended after the children, so the cover lies on top of them.
    const auto& clip = *reinterpret_cast<WebClip*>(widget);
    if (clip.cover) gtk_snapshot_append_texture(snapshot, clip.cover, &clip.coverPlace);
  };
  widgetClass->size_allocate = +[](GtkWidget* widget, int, int, int) {
    const auto& place = reinterpret_cast<WebClip*>(widget)->place;
    GtkWidget* child = gtk_widget_get_first_child(widget);
    if (!child || !gtk_widget_should_layout(child)) return;
    const graphene_point_t at =
        GRAPHENE_POINT_INIT(static_cast<float>(place.x), static_cast<float>(place.y));
    // The allocation takes ownership of the transform, so nothing is released here.
    gtk_widget_allocate(child, place.width, place.height, -1,
                        gsk_transform_translate(nullptr, &at));
  };
  G_OBJECT_CLASS(clipClass)->dispose = +[](GObject* object) {
    // GTK expects a widget to unparent its children before it is finalized. Dispose can run more
    // than once; a second run finds no child and a null cover.
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object)))
      gtk_widget_unparent(child);
    g_clear_object(&reinterpret_cast<WebClip*>(object)->cover);
    G_OBJECT_CLASS(web_clip_parent_class)->dispose(object);
  };
}

}  // namespace

GtkWidget* webClipNew(GtkWidget* child) {
  GtkWidget* clip = GTK_WIDGET(g_object_new(web_clip_get_type(), nullptr));
  gtk_widget_set_parent(child, clip);
  return clip;
}

void webClipPlaceChild(GtkWidget* clip, const GdkRectangle& place) {
  auto& held = reinterpret_cast<WebClip*>(clip)->place;
  if (gdk_rectangle_equal(&held, &place)) return;
  held = place;
  gtk_widget_queue_allocate(clip);
}

void webClipSetCover(GtkWidget* clip, GdkTexture* cover, const graphene_rect_t& place) {
  auto& self = *reinterpret_cast<WebClip*>(clip);
  if (self.cover == cover && graphene_rect_equal(&self.coverPlace, &place)) return;
  // The new reference comes before the old one is dropped: when only the place changes, both are
  // the same texture, and ours could be its last reference.
  if (cover) g_object_ref(cover);
  g_clear_object(&self.cover);
  self.cover = cover;
  self.coverPlace = place;
  gtk_widget_queue_draw(clip);
}

}  // namespace platform
