#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/TextRange.h"

namespace platform {

// Boundaries within text[range] by ICU's rules, ascending, each after range.location and the
// last at range.max() (empty for an empty range).

// Where a line may end (after spaces, between ideographs, and so on).
std::vector<std::int32_t> lineBreakOpportunities(std::u16string_view text, TextRange range);
// Between grapheme clusters (user-perceived characters).
std::vector<std::int32_t> graphemeBoundaries(std::u16string_view text, TextRange range);

// Whether the paragraph's first strong character runs right to left.
bool isRightToLeftParagraph(std::u16string_view text, TextRange range);
bool isWhitespace(char16_t unit);

}  // namespace platform
