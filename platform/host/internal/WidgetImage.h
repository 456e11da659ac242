#pragma once

// Pictures of GTK widgets as the window's renderer draws them.

#include <gtk/gtk.h>

#include <memory>

#include "platform/gfx/Image.h"

namespace platform {

// The widget and its children at one pixel per device-independent pixel; null while it has no
// size or is in no realised window, or when it has asked to be drawn again since its last draw
// (GTK keeps no picture of it then).
std::shared_ptr<const Image> renderWidget(GtkWidget* widget);

// What a widget's paintable (gtk_widget_paintable_new) holds, at the widget's size and through
// its window's renderer: the widget as last drawn, also while it waits to be drawn again. Null
// as renderWidget, or when the widget has not been drawn.
std::shared_ptr<const Image> renderWidgetPaintable(GdkPaintable* paintable, GtkWidget* widget);

}  // namespace platform
