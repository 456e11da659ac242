#pragma once

#include <optional>
#include <string>

#include "platform/text/TextRange.h"

namespace platform {

// The range within a text of that many UTF-16 units.
TextRange clampedTextRange(TextRange range, std::size_t textLength);

// What a delete-backward key removes: the selection, or the character before the caret (a
// surrogate pair as one); nothing at the start.
std::optional<TextRange> backwardDeletionRange(const std::u16string& text, TextRange selection);

}  // namespace platform
