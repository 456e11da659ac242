#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "internal/ClipboardTextRead.h"

namespace platform {

// Reads the text of an X11 display's clipboard (not its primary selection) through a window of
// its own, apart from the toolkit's reads: the toolkit waits without end for an answer that the
// clipboard's owner never gave (it quit or hung meanwhile), and then hands each later answer to
// the read before it, so that every read of its own finishes one late.
class X11ClipboardTextRead {
 public:
  // Null where the clipboard is not on an X11 display.
  static std::unique_ptr<ClipboardTextRead> start(GdkClipboard* clipboard,
                                                  ClipboardTextRead::Done done);
};

}  // namespace platform
