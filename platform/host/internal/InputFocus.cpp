#include "internal/InputFocus.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace platform {

#ifdef GDK_WINDOWING_X11
namespace {

// The top-level window under the pointer, which has the keys while the focus follows the
// pointer; None when the pointer is on no window.
::Window windowUnderPointer(Display* display) {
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

}  // namespace
#endif

bool inputFocusLeftTheProgram(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gtk_widget_get_display(widget);
  if (GDK_IS_X11_DISPLAY(display)) {
    Display* xDisplay = gdk_x11_display_get_xdisplay(display);
    ::Window focus = None;
    int revertTo = 0;
    XGetInputFocus(xDisplay, &focus, &revertTo);
    if (focus == PointerRoot) focus = windowUnderPointer(xDisplay);
    return focus == None || gdk_x11_surface_lookup_for_display(display, focus) == nullptr;
  }
#endif
  return true;
}

}  // namespace platform
