#pragma once

// Where the window's menu shows among the desktop's windows while it is open.

#include <gtk/gtk.h>

#include "internal/FocusDepartures.h"

namespace platform {

// A popover of the window (its menu) shows above the window for as long as it is open: the
// toolkit maps its pop-up without always raising it over the windows stacked after it, a window
// manager's frame around the window among them. It closes, as a desktop's menu does, when the
// window is minimised or brought forward over it from outside: a pop-up under the window would
// keep the pointer and the keys, and a click would carry out an item that nobody sees. For the
// same reason it closes when the keys go to another program's window. Main thread only.
class PopoverStacking {
 public:
  PopoverStacking(GtkWindow* window, GtkPopover* popover);
  ~PopoverStacking();
  PopoverStacking(const PopoverStacking&) = delete;
  PopoverStacking& operator=(const PopoverStacking&) = delete;

 private:
  static void opened(GtkWidget*, gpointer data);
  static void closed(GtkWidget*, gpointer data);
  void followWindow();
  void stopFollowing();
  void raise();
  // The display restacked the menu's pop-up or the window's top-level (its frame, where there is
  // one).
  void restacked(DisplayWindowId window);
  bool stackedUnderTheWindow() const;
  // The display said the keys left one of the program's windows.
  void keysMoved();

  // References of ours: the window may outlive the host that owns this.
  GtkWindow* window_;
  GtkPopover* popover_;
  gulong openedHandler_ = 0;
  gulong closedHandler_ = 0;
  // While the menu is open: the window's surface and display, as followed.
  GdkSurface* windowSurface_ = nullptr;
  gulong stateHandler_ = 0;
  gulong displayEvents_ = 0;
  DisplayWindowId popup_ = 0;
  // The root's child that holds the window: the window, or the frame a window manager put it in.
  DisplayWindowId topLevel_ = 0;
  // Whether the top-level is another program's (a frame), whose events this asked for.
  bool foreignTopLevel_ = false;
  // The display's input extension, whose focus events the toolkit takes; -1 where there is none.
  int inputExtension_ = -1;
};

}  // namespace platform
