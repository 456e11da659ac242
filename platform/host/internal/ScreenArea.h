#pragma once

// The drawing area the host shows the screen in.

#include <gtk/gtk.h>

namespace platform {

using ScreenSnapshot = void (*)(GtkSnapshot* snapshot, gpointer data);

// A drawing area whose picture is what snapshot appends: render nodes that its owner keeps, so
// that those which stay the same objects from one frame to the next are not drawn again.
GtkWidget* screenAreaNew(ScreenSnapshot snapshot, gpointer data);

}  // namespace platform
