#pragma once

// Pictures of GTK widgets as the window's renderer draws them.

#include <gtk/gtk.h>

#include <memory>

#include "platform/gfx/Image.h"

namespace platform {

// The widget and its children at one pixel per device-independent pixel; null while it has no
// size or is in no realised window.
std::shared_ptr<const Image> renderWidget(GtkWidget* widget);

}  // namespace platform
