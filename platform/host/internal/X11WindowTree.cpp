#include "internal/X11WindowTree.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace platform {

std::optional<X11WindowTree> x11WindowTreeOf([[maybe_unused]] GdkDisplay* display,
                                             [[maybe_unused]] DisplayWindowId window) {
#ifdef GDK_WINDOWING_X11
  if (!GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  ::Window root = None;
  ::Window parent = None;
  ::Window* children = nullptr;
  unsigned int count = 0;
  // The error of a window that went meanwhile is the toolkit's to trap.
  gdk_x11_display_error_trap_push(display);
  const bool found = XQueryTree(gdk_x11_display_get_xdisplay(display),
                                static_cast<::Window>(window), &root, &parent, &children, &count);
  gdk_x11_display_error_trap_pop_ignored(display);
  if (!found) return std::nullopt;
  X11WindowTree tree{parent, {children, children + count}};
  if (children) XFree(children);
  return tree;
#else
  return std::nullopt;
#endif
}

}  // namespace platform
