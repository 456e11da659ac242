#pragma once

// Where a window stands among the X display's windows.

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "internal/FocusDepartures.h"

namespace platform {

struct X11WindowTree {
  DisplayWindowId parent = 0;
  // Bottom to top.
  std::vector<DisplayWindowId> children;
};

// The window's parent and children; none for a window that went meanwhile, or off X11.
std::optional<X11WindowTree> x11WindowTreeOf(GdkDisplay* display, DisplayWindowId window);

}  // namespace platform
