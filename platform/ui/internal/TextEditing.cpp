/*
 * Edits text held in UTF-16 units and turns it from and to UTF-8 at the edges; ranges count units,
 * not characters. Selections pass through the clamp, while replace() takes its range as given. It
 * also raises and lowers the keyboard on the screen of a view's window.
 */
#include "internal/TextEditing.h"

#include <algorithm>

#include "internal/ControlDrawing.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace platform {

Color caretColor() {
  return controlTintColor();
}

// Location is clamped first, then length to what is left: {8, 5} in 10 units becomes {8, 2}.
TextRange clampedTextRange(TextRange range, std::size_t textLength) {
  const auto size = static_cast<std::int32_t>(textLength);
  const std::int32_t location = std::clamp(range.location, 0, size);
  return {location, std::clamp(range.length, 0, size - location)};
}

std::optional<TextRange> backwardDeletionRange(const std::u16string& text, TextRange selection) {
  if (selection.length > 0) return selection;
  if (selection.location <= 0) return std::nullopt;
  // With the caret just after a pair at 0, location 2 gives {0, 2}, so no lone high surrogate
  // stays behind.
  const bool pair = selection.location >= 2 &&
                    isLowSurrogate(text[static_cast<std::size_t>(selection.location - 1)]);
  const std::int32_t units = pair ? 2 : 1;
  return TextRange{selection.location - units, units};
}

std::string EditableText::utf8() const {
  return utf8FromUtf16(text_);
}

void EditableText::set(std::string_view utf8) {
  text_ = utf16FromUtf8(utf8);
  selection_ = {length(), 0};
}

void EditableText::replace(TextRange range, std::u16string_view replacement) {
  text_.replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length),
                replacement);
  selection_ = {range.location + static_cast<std::int32_t>(replacement.size()), 0};
}

void showKeyboardFor(const View& view, bool shown) {
  const auto window = view.window();
  if (!window) return;
  const auto& screen = *window->screen();
  if (shown) {
    Keyboard::show(screen.bounds(), screen.profile().idiom);
  } else {
    Keyboard::hide(screen.bounds(), screen.profile().idiom);
  }
}

}  // namespace platform
