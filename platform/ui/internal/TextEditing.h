#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/text/TextRange.h"

namespace platform {

class View;

inline constexpr float kCaretWidth = 2;

// The caret's colour; selections show it faintly.
Color caretColor();

// The range within a text of that many UTF-16 units.
TextRange clampedTextRange(TextRange range, std::size_t textLength);

// What a delete-backward key removes: the selection, or the character before the caret (a
// surrogate pair as one); nothing at the start.
std::optional<TextRange> backwardDeletionRange(const std::u16string& text, TextRange selection);

// The text of an editable view and its selection, in UTF-16 units.
class EditableText {
 public:
  const std::u16string& units() const { return text_; }
  std::string utf8() const;
  bool empty() const { return text_.empty(); }
  std::int32_t length() const { return static_cast<std::int32_t>(text_.size()); }
  // Replaces the whole text; the caret goes to the end.
  void set(std::string_view utf8);

  TextRange selection() const { return selection_; }
  void select(TextRange range) { selection_ = clampedTextRange(range, text_.size()); }
  // Replaces range (within the text) and puts the caret after the replacement.
  void replace(TextRange range, std::u16string_view replacement);
  std::optional<TextRange> backwardDeletionRange() const {
    return platform::backwardDeletionRange(text_, selection_);
  }

 private:
  std::u16string text_;
  TextRange selection_{0, 0};
};

// Shows or hides the simulated keyboard of the view's screen; nothing outside a window.
void showKeyboardFor(const View& view, bool shown);

}  // namespace platform
