#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/Screen.h"

namespace platform {

// The desktop's editing keys, as commands on the text that has the keyboard.
enum class EditingCommand {
  SelectAll,
  Copy,
  Cut,
  Paste,
  Left,
  Right,
  Up,
  Down,
  LineStart,
  LineEnd,
  DocumentStart,
  DocumentEnd,
};

// Typing on the host's keyboard: committed text, backspace, return and the editing keys go to
// the screen's text input that has the keys (keyTextInput); copy, cut and paste go through the
// general pasteboard. Return that no text input takes, and Escape, go to the responders of the
// window the keys reach (sendKey: an alert's buttons). Main thread only.
//
// A paste lands once the pasteboard answers, which another program may do only later; the keys
// pressed meanwhile wait for it and follow it in the order pressed. Where the keys go elsewhere
// before it lands (a tap on another field, another screen, an alert, the field freed), those that
// waited for the field left are dropped.
class KeyboardInput {
 public:
  explicit KeyboardInput(std::shared_ptr<Screen> screen);

  // Each answers whether a text input took the key, or holds it behind a paste.
  bool insertText(std::string_view text);
  bool deleteBackward();
  bool pressReturn();
  bool pressEscape();
  // A caret move with extendSelection (the shift key held) moves the selection's active end and
  // keeps its other end.
  bool edit(EditingCommand command, bool extendSelection = false);
  // Tab and Shift+Tab: the next or previous field of the screen takes the keys.
  bool moveToNextField(bool forwards);
  // Shows the caret only in the input the keys reach, and there only while the host has the
  // keyboard: typing is never lost where a caret shows.
  void showCaretWhereKeysGo(bool hostHasKeyboard) const;

 private:
  class Keys;
  // Shared with the pastes under way, which find it gone once this is.
  std::shared_ptr<Keys> keys_;
};

}  // namespace platform
