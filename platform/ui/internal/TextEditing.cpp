#include "internal/TextEditing.h"

#include <algorithm>

#include "platform/text/Utf16.h"

namespace platform {

TextRange clampedTextRange(TextRange range, std::size_t textLength) {
  const auto size = static_cast<std::int32_t>(textLength);
  const std::int32_t location = std::clamp(range.location, 0, size);
  return {location, std::clamp(range.length, 0, size - location)};
}

std::optional<TextRange> backwardDeletionRange(const std::u16string& text, TextRange selection) {
  if (selection.length > 0) return selection;
  if (selection.location <= 0) return std::nullopt;
  const bool pair = selection.location >= 2 &&
                    isLowSurrogate(text[static_cast<std::size_t>(selection.location - 1)]);
  const std::int32_t units = pair ? 2 : 1;
  return TextRange{selection.location - units, units};
}

}  // namespace platform
