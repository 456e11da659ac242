#pragma once

// The box a web page shows through over the device area.

#include <gtk/gtk.h>

namespace platform {

// A widget that shows its one child, a web view, at a place of its own (larger than the box
// and off its corner where the page is clipped), cut to its own allocation: the page shows, and
// takes the pointer, only inside the box. It asks for no size: its parent places it.
GtkWidget* webClipNew(GtkWidget* child);
// Where the child lies, in the box's coordinates; takes effect with the box's next allocation.
void webClipPlaceChild(GtkWidget* clip, const GdkRectangle& place);

}  // namespace platform
