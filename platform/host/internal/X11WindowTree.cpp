#include "internal/X11WindowTree.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <utility>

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

#ifdef GDK_WINDOWING_X11
namespace {

// The top-level window under the pointer, which has the keys while the focus follows the
// pointer (a window manager's frame, where there is one); None when the pointer is on no window.
::Window topLevelUnderPointer(Display* display) {
  ::Window root = None;
  ::Window child = None;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned int buttons = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                     &buttons))
    return None;
  return child;
}

std::vector<DisplayWindowId> childrenOf(GdkDisplay* display, DisplayWindowId window) {
  auto tree = x11WindowTreeOf(display, window);
  return tree ? std::move(tree->children) : std::vector<DisplayWindowId>{};
}

}  // namespace
#endif

X11Focus x11FocusNow([[maybe_unused]] GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (!GDK_IS_X11_DISPLAY(display)) return X11Focus::Program;
  Display* xDisplay = gdk_x11_display_get_xdisplay(display);
  ::Window focus = None;
  int revertTo = 0;
  XGetInputFocus(xDisplay, &focus, &revertTo);
  const auto isOwn = [display](DisplayWindowId window) {
    return gdk_x11_surface_lookup_for_display(display, static_cast<::Window>(window)) != nullptr;
  };
  if (focus == PointerRoot) focus = topLevelUnderPointer(xDisplay);
  // The root holds every window: with the focus there (a window unmapped gave it back) none of
  // them has the keys.
  if (focus == None || focus == DefaultRootWindow(xDisplay)) return X11Focus::Nowhere;
  // A window manager may give the focus to its frame around the program's window too.
  return holdsOwnSurface(
             focus, [display](DisplayWindowId window) { return childrenOf(display, window); },
             isOwn)
             ? X11Focus::Program
             : X11Focus::AnotherWindow;
#else
  return X11Focus::Program;
#endif
}

}  // namespace platform
