#include "internal/PopoverStacking.h"

#include "internal/X11WindowTree.h"

#ifdef GDK_WINDOWING_X11
#include <X11/extensions/XInput2.h>
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

#ifdef GDK_WINDOWING_X11
namespace {

// A frame holds its client a level or two down (the client's parent, perhaps a wrapper).
constexpr int kFrameDepth = 4;

::Window rootOf(GdkDisplay* display) {
  return DefaultRootWindow(gdk_x11_display_get_xdisplay(display));
}

// The root's child that holds the window: itself, or the frame a window manager put it in.
::Window topLevelHolding(GdkDisplay* display, ::Window window) {
  for (int depth = 0; depth <= kFrameDepth; ++depth) {
    const auto tree = x11WindowTreeOf(display, window);
    if (!tree || tree->parent == None) return None;
    if (tree->parent == rootOf(display)) return window;
    window = static_cast<::Window>(tree->parent);
  }
  return None;
}

::Window xidOf(GtkWidget* native) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(native));
  return surface && GDK_IS_X11_SURFACE(surface) ? gdk_x11_surface_get_xid(surface) : None;
}

// The display's input extension, whose focus events the toolkit takes; -1 where there is none.
int inputExtensionOf(GdkDisplay* display) {
  int extension = -1;
  int event = 0;
  int error = 0;
  return XQueryExtension(gdk_x11_display_get_xdisplay(display), "XInputExtension", &extension,
                         &event, &error)
             ? extension
             : -1;
}

// Whether the event says the keys left one of the program's windows: the core focus-out, or the
// input extension's.
bool isFocusOut(const XEvent& event, int inputExtension) {
  return event.type == FocusOut ||
         (event.type == GenericEvent && event.xcookie.extension == inputExtension &&
          event.xcookie.evtype == XI_FocusOut);
}

void selectStructureEvents(GdkDisplay* display, ::Window window, bool wanted) {
  gdk_x11_display_error_trap_push(display);
  XSelectInput(gdk_x11_display_get_xdisplay(display), window,
               wanted ? StructureNotifyMask : NoEventMask);
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace
#endif

PopoverStacking::PopoverStacking(GtkWindow* window, GtkPopover* popover)
    : window_(GTK_WINDOW(g_object_ref(window))), popover_(GTK_POPOVER(g_object_ref(popover))) {
  openedHandler_ = g_signal_connect(popover_, "map", G_CALLBACK(opened), this);
  closedHandler_ = g_signal_connect(popover_, "unmap", G_CALLBACK(closed), this);
}

PopoverStacking::~PopoverStacking() {
  stopFollowing();
  g_signal_handler_disconnect(popover_, closedHandler_);
  g_signal_handler_disconnect(popover_, openedHandler_);
  g_object_unref(popover_);
  g_object_unref(window_);
}

void PopoverStacking::opened(GtkWidget*, gpointer data) {
  auto& self = *static_cast<PopoverStacking*>(data);
  self.stopFollowing();
  self.followWindow();
}

void PopoverStacking::closed(GtkWidget*, gpointer data) {
  static_cast<PopoverStacking*>(data)->stopFollowing();
}

// Followed only while the menu is open.
void PopoverStacking::followWindow() {
  windowSurface_ = gtk_native_get_surface(GTK_NATIVE(window_));
  if (!windowSurface_) return;
  g_object_ref(windowSurface_);
  stateHandler_ =
      g_signal_connect(windowSurface_, "notify::state",
                       G_CALLBACK(+[](GdkToplevel* toplevel, GParamSpec*, gpointer data) {
                         if (gdk_toplevel_get_state(toplevel) & GDK_TOPLEVEL_STATE_MINIMIZED)
                           gtk_popover_popdown(static_cast<PopoverStacking*>(data)->popover_);
                       }),
                       this);
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_surface_get_display(windowSurface_);
  if (!GDK_IS_X11_DISPLAY(display)) return;
  popup_ = xidOf(GTK_WIDGET(popover_));
  topLevel_ = topLevelHolding(display, xidOf(GTK_WIDGET(window_)));
  if (popup_ == None || topLevel_ == None) return;
  // A frame's restacking reaches only those who asked; the window's own the toolkit asks for.
  foreignTopLevel_ = !gdk_x11_surface_lookup_for_display(display, static_cast<::Window>(topLevel_));
  if (foreignTopLevel_) selectStructureEvents(display, topLevel_, true);
  inputExtension_ = inputExtensionOf(display);
  displayEvents_ = g_signal_connect(
      display, "xevent", G_CALLBACK(+[](GdkDisplay*, XEvent* event, gpointer data) -> gboolean {
        auto& self = *static_cast<PopoverStacking*>(data);
        if (event->type == ConfigureNotify) {
          self.restacked(event->xconfigure.window);
        } else if (isFocusOut(*event, self.inputExtension_)) {
          self.keysMoved();
        }
        return FALSE;
      }),
      this);
  raise();
#endif
}

void PopoverStacking::stopFollowing() {
  if (!windowSurface_) return;
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_surface_get_display(windowSurface_);
  if (displayEvents_ != 0) g_signal_handler_disconnect(display, displayEvents_);
  if (foreignTopLevel_) selectStructureEvents(display, topLevel_, false);
#endif
  displayEvents_ = 0;
  popup_ = 0;
  topLevel_ = 0;
  foreignTopLevel_ = false;
  g_signal_handler_disconnect(windowSurface_, stateHandler_);
  stateHandler_ = 0;
  g_clear_object(&windowSurface_);
}

void PopoverStacking::raise() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_surface_get_display(windowSurface_);
  gdk_x11_display_error_trap_push(display);
  XRaiseWindow(gdk_x11_display_get_xdisplay(display), static_cast<::Window>(popup_));
  gdk_x11_display_error_trap_pop_ignored(display);
  gdk_display_flush(display);
#endif
}

// The menu pushed under its window is put back on top; the window brought over the menu is the
// user turning to the window, which closes the menu.
void PopoverStacking::restacked(DisplayWindowId window) {
  if ((window != popup_ && window != topLevel_) || !stackedUnderTheWindow()) return;
  if (window == popup_) {
    raise();
  } else {
    gtk_popover_popdown(popover_);
  }
}

// The menu's grab keeps the keys while the display gives the focus to another program's window (a
// window manager activating it, say): the keys belong there, so the menu goes. Its own grab, taken
// as it opens, leaves the focus where it was: with the window, or with none after a restore
// without a window manager.
void PopoverStacking::keysMoved() {
  if (x11FocusNow(gdk_surface_get_display(windowSurface_)) == X11Focus::AnotherWindow)
    gtk_popover_popdown(popover_);
}

bool PopoverStacking::stackedUnderTheWindow() const {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_surface_get_display(windowSurface_);
  const auto tree = x11WindowTreeOf(display, rootOf(display));
  if (!tree) return false;
  const auto& stack = tree->children;
  const auto popup = std::find(stack.begin(), stack.end(), static_cast<::Window>(popup_));
  const auto topLevel = std::find(stack.begin(), stack.end(), static_cast<::Window>(topLevel_));
  return popup != stack.end() && topLevel != stack.end() && popup < topLevel;
#else
  return false;
#endif
}

}  // namespace platform
