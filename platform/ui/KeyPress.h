#pragma once

namespace platform {

class Screen;

// Keys that no text input took: what a dialog's buttons answer to on a desktop keyboard. Return
// stands for keypad Enter too.
enum class Key { Return, Escape };

// A responder that answers keys; mixed into responders (a dialog, its window's controller).
class KeyResponder {
 public:
  virtual ~KeyResponder() = default;
  // Whether the key was taken; false lets it go on along the responder chain.
  virtual bool pressKey(Key key) = 0;
};

// Sends the key along the responder chain of the window the keys reach: the topmost visible
// window, from the key window up, that would take a touch on the screen's middle (a dialog's
// window over the application's; the key window without one). The chain starts at that window's
// first responder, else at its root controller's topmost presented controller, else at the
// window. Keys never reach a window behind it, nor a chain that starts on a screen taking no
// input (viewTakesInput). False when nothing took the key.
bool sendKey(const Screen& screen, Key key);

}  // namespace platform
