#pragma once

#include <gtk/gtk.h>

namespace platform {

// Whether the keyboard's input focus has gone to another program's window, or to none: the user
// has turned away from the program. A popup of the program's own (its window's menu) takes the
// keys from the window for a moment but leaves the input focus among the program's windows.
// True where the windowing system does not tell.
bool inputFocusLeftTheProgram(GtkWidget* widget);

}  // namespace platform
