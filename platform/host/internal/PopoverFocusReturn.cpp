#include "internal/PopoverFocusReturn.h"

namespace platform {

PopoverFocusReturn::PopoverFocusReturn(GtkWindow* window, GtkPopover* popover, GtkWidget* fallback)
    : window_(GTK_WINDOW(g_object_ref(window))), popover_(GTK_POPOVER(g_object_ref(popover))) {
  g_weak_ref_init(&fallback_, fallback);
  g_weak_ref_init(&hadKeys_, gtk_window_get_focus(window_));
  focusHandler_ = g_signal_connect(window_, "notify::focus-widget", G_CALLBACK(focusMoved), this);
  closedHandler_ = g_signal_connect(popover_, "closed", G_CALLBACK(closed), this);
}

PopoverFocusReturn::~PopoverFocusReturn() {
  g_signal_handler_disconnect(popover_, closedHandler_);
  g_signal_handler_disconnect(window_, focusHandler_);
  g_weak_ref_clear(&hadKeys_);
  g_weak_ref_clear(&fallback_);
  g_object_unref(popover_);
  g_object_unref(window_);
}

// Followed as it moves rather than read when the popover opens: by then the popover has taken
// the keys already. Neither the popover's own widgets nor the button it hangs from are where
// they go back to.
void PopoverFocusReturn::focusMoved(GtkWindow* window, GParamSpec*, gpointer data) {
  auto& self = *static_cast<PopoverFocusReturn*>(data);
  GtkWidget* focus = gtk_window_get_focus(window);
  if (!focus || gtk_widget_get_native(focus) != GTK_NATIVE(window) ||
      gtk_widget_is_ancestor(GTK_WIDGET(self.popover_), focus))
    return;
  g_weak_ref_set(&self.hadKeys_, focus);
}

void PopoverFocusReturn::closed(GtkPopover*, gpointer data) {
  static_cast<PopoverFocusReturn*>(data)->giveBackKeys();
}

void PopoverFocusReturn::giveBackKeys() {
  auto* had = static_cast<GtkWidget*>(g_weak_ref_get(&hadKeys_));
  const bool back = had && gtk_widget_get_root(had) == GTK_ROOT(window_) &&
                    gtk_widget_get_mapped(had) && gtk_widget_grab_focus(had);
  if (had) g_object_unref(had);
  if (back) return;
  if (auto* fallback = static_cast<GtkWidget*>(g_weak_ref_get(&fallback_))) {
    gtk_widget_grab_focus(fallback);
    g_object_unref(fallback);
  }
}

}  // namespace platform
