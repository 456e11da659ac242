#include "internal/InputFocus.h"

#include "internal/X11WindowTree.h"

#ifdef GDK_WINDOWING_X11
#include <X11/extensions/XInput2.h>
#include <gdk/x11/gdkx.h>
// Xlib's name for the focus window as an event's destination, which this class bears.
#undef InputFocus
#endif

#include <optional>

namespace platform {

#ifdef GDK_WINDOWING_X11
namespace {

bool isX11(GtkWidget* widget) {
  return GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget));
}

// How the keys left a window, from the modes and details of the display's focus events; none
// where the event does not say where they went (they left the window under the pointer for a
// window given the focus, or the root did).
std::optional<FocusLeaving> leaving(int mode, int detail) {
  if (mode == NotifyGrab || mode == NotifyUngrab || mode == XINotifyPassiveGrab ||
      mode == XINotifyPassiveUngrab)
    return FocusLeaving::ToAGrab;
  switch (detail) {
    case NotifyAncestor:
    case NotifyVirtual:
    case NotifyNonlinear:
    case NotifyNonlinearVirtual:
      return FocusLeaving::Outward;
    default:
      return std::nullopt;
  }
}

struct KeysLeft {
  ::Window window;
  FocusLeaving how;
};

// The window that the keys left, and how, from a focus-out event of the display (the core one,
// or the input extension's, which the toolkit asks for where there is one); none for any other
// event.
std::optional<KeysLeft> keysLeft(const XEvent& event, int inputExtension) {
  std::optional<FocusLeaving> how;
  ::Window window = None;
  if (event.type == FocusOut) {
    window = event.xfocus.window;
    how = leaving(event.xfocus.mode, event.xfocus.detail);
  } else if (event.type == GenericEvent && event.xcookie.extension == inputExtension &&
             event.xcookie.evtype == XI_FocusOut && event.xcookie.data) {
    const auto* focus = static_cast<const XIFocusOutEvent*>(event.xcookie.data);
    window = focus->event;
    how = leaving(focus->mode, focus->detail);
  }
  if (!how) return std::nullopt;
  return KeysLeft{window, *how};
}

}  // namespace
#endif

InputFocus::InputFocus(GtkWidget* window) : window_(window) {
#ifdef GDK_WINDOWING_X11
  if (!isX11(window)) return;
  GdkDisplay* display = gtk_widget_get_display(window);
  int event = 0;
  int error = 0;
  if (!XQueryExtension(gdk_x11_display_get_xdisplay(display), "XInputExtension", &inputExtension_,
                       &event, &error))
    inputExtension_ = -1;
  // Each event reaches this as the toolkit reads it from the display, before it acts on it.
  displayEvents_ = g_signal_connect(
      display, "xevent", G_CALLBACK(+[](GdkDisplay*, XEvent* event, gpointer data) -> gboolean {
        auto& self = *static_cast<InputFocus*>(data);
        const auto left = keysLeft(*event, self.inputExtension_);
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(self.window_));
        if (left && surface && left->window == gdk_x11_surface_get_xid(surface))
          self.departures_.keysLeft(left->how);
        return FALSE;
      }),
      this);
#endif
}

InputFocus::~InputFocus() {
  if (displayEvents_ != 0)
    g_signal_handler_disconnect(gtk_widget_get_display(window_), displayEvents_);
}

void InputFocus::windowDeactivated() {
#ifdef GDK_WINDOWING_X11
  if (isX11(window_)) {
    departures_.deactivated(x11FocusNow(gtk_widget_get_display(window_)) != X11Focus::Program);
    return;
  }
#endif
  departures_.deactivated(true);
}

bool InputFocus::windowActivated() {
  return departures_.activated();
}

}  // namespace platform
