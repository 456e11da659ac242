#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace platform {

// Holds an X11 display's clipboard with this program's own copy, served through a window of its
// own: the toolkit's owner waits for a reader of a large text without end, on the main thread,
// where this one hands a large text over in pieces (as readers ask for it) and gives up on a
// reader that stops taking them.
class X11ClipboardOwner {
 public:
  // Null where the clipboard is not on an X11 display.
  static std::unique_ptr<X11ClipboardOwner> create(GdkClipboard* clipboard);

  virtual ~X11ClipboardOwner() = default;

  // Takes the clipboard with the text; false where the display did not give it.
  virtual bool take(const std::string& text) = 0;
  // Whether the clipboard is still this one's: another program, or the toolkit, may take it.
  virtual bool owns() const = 0;
};

}  // namespace platform
