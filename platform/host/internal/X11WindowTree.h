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

// Where the keyboard's input focus is, as read now: with the program's surfaces, another
// program's window, or none (the root has it, or it follows the pointer over no window). Where it
// follows the pointer, the top-level window under the pointer holds it; a window manager's frame
// around the program's window is the program's. Only on X11: elsewhere, the program.
enum class X11Focus { Program, AnotherWindow, Nowhere };
X11Focus x11FocusNow(GdkDisplay* display);

}  // namespace platform
