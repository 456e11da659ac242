#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text/TextRange.h"
#include "platform/ui/KeyPress.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"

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
// general pasteboard, and a paste lands in its input once the pasteboard answers. Return that no
// text input takes, and Escape, go to the responders of the window the keys reach (sendKey: an
// alert's buttons). Main thread only.
class KeyboardInput {
 public:
  explicit KeyboardInput(std::shared_ptr<Screen> screen) : screen_(std::move(screen)) {}

  // Each answers whether a text input took the key.
  bool insertText(std::string_view text) const;
  bool deleteBackward() const;
  bool pressReturn() const { return insertText("\n") || sendKey(*screen_, Key::Return); }
  bool pressEscape() const { return sendKey(*screen_, Key::Escape); }
  // A caret move with extendSelection (the shift key held) moves the selection's active end and
  // keeps its other end.
  bool edit(EditingCommand command, bool extendSelection = false);
  // Tab and Shift+Tab: the next or previous field of the screen takes the keys.
  bool moveToNextField(bool forwards) const { return moveKeysToNextTextInput(*screen_, forwards); }
  // Shows the caret only in the input the keys reach, and there only while the host has the
  // keyboard: typing is never lost where a caret shows.
  void showCaretWhereKeysGo(bool hostHasKeyboard) const;

 private:
  void move(const std::shared_ptr<TextInput>& input, EditingCommand command, bool extendSelection);
  // The end of the selection that stays while the shift key extends it.
  std::int32_t anchorOf(const TextInput& input) const;

  std::shared_ptr<Screen> screen_;
  // The last selection extended here, and its fixed end: another selection (a tap, typing)
  // starts afresh.
  std::weak_ptr<TextInput> extended_;
  TextRange extendedRange_;
  std::int32_t anchor_ = 0;
};

}  // namespace platform
