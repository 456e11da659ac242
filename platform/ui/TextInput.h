#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text/TextRange.h"

namespace platform {

class Screen;

// Caret moves of the editing keys that depend on how the text is laid out.
enum class TextLineMovement { Up, Down, LineStart, LineEnd };

// A responder that takes the keyboard's keys. The return key arrives as insertText("\n"); what
// it does (end editing, start a new line) is the input's to decide. Text and ranges are in
// UTF-16 units.
class TextInput {
 public:
  virtual ~TextInput() = default;

  virtual bool hasText() const = 0;
  // Replaces the selection, as typing does.
  virtual void insertText(std::string_view text) = 0;
  // Replaces the selection with text from the clipboard, where "\n" is text, not the return key.
  // The default types it, but drops a lone line break that an input telling no paste from typing
  // would take for the return key.
  virtual void insertPastedText(std::string_view text);
  // Removes the selection, or the character before the caret.
  virtual void deleteBackward() = 0;

  // An input that shows no text keeps none to select: empty, and a caret at 0.
  virtual std::u16string_view textUnits() const { return {}; }
  virtual TextRange selectedRange() const { return {}; }
  virtual void setSelectedRange(TextRange /*range*/) {}
  // False where the text must not leave the input (a password).
  virtual bool allowsCopying() const { return true; }
  // Where the caret goes from index for a move by lines; one line of text spans the whole text.
  virtual std::int32_t caretIndexAfter(TextLineMovement movement, std::int32_t index) const;
  // Hidden while keys typed would not reach the input (the desktop window has lost the keyboard,
  // something covers it); a selection stays shown.
  virtual void setCaretHidden(bool /*hidden*/) {}
};

// Where the screen's keys go: the topmost first responder that takes text in the key window or
// a window above it; null when there is none, or when it is not on the screen the user sees: a
// window above that input's own would take a touch on it (the keyboard is another way to touch,
// kept from what a dialog covers), or a page presented in its own window lies over it, or its
// screen takes no input (viewTakesInput).
std::shared_ptr<TextInput> keyTextInput(const Screen& screen);

// Moves the keys from the input that has them to the next input of the same screen in the view
// tree's order (the previous one backwards), from the last around to the first; only inputs shown
// and not covered count. Where no input has the keys, they go to the screen's first input (its
// last backwards). False when no input took them.
bool moveKeysToNextTextInput(const Screen& screen, bool forwards);

}  // namespace platform
