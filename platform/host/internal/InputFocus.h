#pragma once

#include <gtk/gtk.h>

#include "internal/FocusDepartures.h"

namespace platform {

// Whether the user turned away from the program's window, and so whether its next activation
// is their return. The keyboard's input focus tells: gone to another program's window, or to
// none, the user has left; a popup of the program's own (its window's menu) takes the keys from
// the window for a moment but leaves the focus among the program's surfaces. Where the focus is
// left to the pointer, the top-level window under it holds the keys: the program's own, or a
// window manager's frame around it, is no departure. On X11 the display also says, as the keys
// leave, where they go: recorded then, a departure is not missed when the window's deactivation
// is handled only after the user came back. Where the windowing system does not tell, every
// deactivation is a departure. Main thread only.
class InputFocus {
 public:
  // Follows the focus of the window (a GtkWindow) for as long as this lives.
  explicit InputFocus(GtkWidget* window);
  ~InputFocus();
  InputFocus(const InputFocus&) = delete;
  InputFocus& operator=(const InputFocus&) = delete;

  // The window stopped being active.
  void windowDeactivated();
  // The window became active: whether that is the user's return from elsewhere.
  bool windowActivated();

 private:
  GtkWidget* window_;
  FocusDepartures departures_;
  // The display's raw event handler; 0 where there is none.
  gulong displayEvents_ = 0;
  // The display's input extension, whose focus events the toolkit takes; -1 where there is none.
  int inputExtension_ = -1;
};

}  // namespace platform
