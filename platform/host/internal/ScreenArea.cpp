/*
 * Defines a GtkDrawingArea subclass whose snapshot handler, set for the whole class, calls the
 * function and data pointer stored in each instance, so the owner appends render nodes directly.
 */
#include "internal/ScreenArea.h"

namespace platform {
namespace {

struct ScreenArea {
  GtkDrawingArea parent;
  ScreenSnapshot snapshot;
  gpointer data;
};

struct ScreenAreaClass {
  GtkDrawingAreaClass parent;
};

G_DEFINE_TYPE(ScreenArea, screen_area, GTK_TYPE_DRAWING_AREA)

void screen_area_init(ScreenArea*) {}

void screen_area_class_init(ScreenAreaClass* areaClass) {
  GTK_WIDGET_CLASS(areaClass)->snapshot = +[](GtkWidget* widget, GtkSnapshot* snapshot) {
    const auto* area = reinterpret_cast<ScreenArea*>(widget);
    // GObject zero-fills a new instance, so the function is null until screenAreaNew sets it.
    if (area->snapshot) area->snapshot(snapshot, area->data);
  };
}

}  // namespace

GtkWidget* screenAreaNew(ScreenSnapshot snapshot, gpointer data) {
  auto* area = static_cast<ScreenArea*>(g_object_new(screen_area_get_type(), nullptr));
  area->snapshot = snapshot;
  area->data = data;
  return GTK_WIDGET(area);
}

}  // namespace platform
