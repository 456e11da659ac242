/*
 * Converts text alignments to and from the layout API's numbers, where centre and right trade
 * places, and formats a paragraph style as text.
 */
#include "platform/text/ParagraphStyle.h"

#include "platform/core/Format.h"

namespace platform {

std::int32_t layoutAlignmentNumber(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Left:
      return 0;
    case TextAlignment::Right:
      return 1;
    case TextAlignment::Center:
      return 2;
    case TextAlignment::Justified:
      return 3;
    case TextAlignment::Natural:
      break;
  }
  return 4;
}

TextAlignment textAlignmentFromLayoutNumber(std::int32_t number) {
  switch (number) {
    case 0:
      return TextAlignment::Left;
    case 1:
      return TextAlignment::Right;
    case 2:
      return TextAlignment::Center;
    case 3:
      return TextAlignment::Justified;
    // 4 lands here together with the unknown numbers.
    default:
      return TextAlignment::Natural;
  }
}

// Alignment is given as the enum's own value: Right is 2 here, though layoutAlignmentNumber gives
// 1.
std::string ParagraphStyle::description() const {
  return format("{alignment %d, lineBreakMode %d, minimumLineHeight %g, maximumLineHeight %g}",
                alignment, lineBreakMode, minimumLineHeight, maximumLineHeight);
}

}  // namespace platform
