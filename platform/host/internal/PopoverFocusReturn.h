#pragma once

// Where the keys go once the window's menu closes.

#include <gtk/gtk.h>

namespace platform {

// A popover of the window (its menu) takes the keys while it is open. Once it closes they go
// back to the widget of the window's own that had them before it opened (a web page's view or
// the device area), as a minimise and restore leaves them; to the fallback where that one has
// gone or is hidden.
class PopoverFocusReturn {
 public:
  PopoverFocusReturn(GtkWindow* window, GtkPopover* popover, GtkWidget* fallback);
  ~PopoverFocusReturn();
  PopoverFocusReturn(const PopoverFocusReturn&) = delete;
  PopoverFocusReturn& operator=(const PopoverFocusReturn&) = delete;

 private:
  static void focusMoved(GtkWindow* window, GParamSpec*, gpointer data);
  static void closed(GtkPopover*, gpointer data);
  void giveBackKeys();

  // References of ours: the window may outlive the host that owns this.
  GtkWindow* window_;
  GtkPopover* popover_;
  GWeakRef fallback_;
  // The window's own widget that last had the keys outside the popover.
  GWeakRef hadKeys_;
  gulong focusHandler_ = 0;
  gulong closedHandler_ = 0;
};

}  // namespace platform
