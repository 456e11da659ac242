#pragma once

// The box a web page shows through over the device area.

#include <gtk/gtk.h>

namespace platform {

// A widget that shows its one child, a web view, at a place of its own (larger than the box
// and off its corner where the page is clipped), cut to its own allocation: the page shows, and
// takes the pointer, only inside the box. Over the page it may draw a picture (what the app
// draws over the page but takes no touches): drawn, not a widget, so the pointer reaches the
// page under it. It asks for no size: its parent places it.
GtkWidget* webClipNew(GtkWidget* child);
// Where the child lies, in the box's coordinates; takes effect with the box's next allocation.
void webClipPlaceChild(GtkWidget* clip, const GdkRectangle& place);
// The picture drawn over the child, at a place in the box's coordinates; null for none.
void webClipSetCover(GtkWidget* clip, GdkTexture* cover, const graphene_rect_t& place);

}  // namespace platform
