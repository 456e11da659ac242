#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Horizontal alignment of lines. The values are the UI platform's numbers; the layout API of
// the mobile platform numbers centre and right the other way round (see the conversions below).
enum class TextAlignment : std::int32_t {
  Left = 0,
  Center = 1,
  Right = 2,
  // Lines but the last of each paragraph are stretched to the full width at their spaces.
  Justified = 3,
  // Left in left-to-right paragraphs, right in right-to-left ones.
  Natural = 4,
};

// The layout API's number of an alignment (left 0, right 1, centre 2, justified 3, natural 4),
// and back; an unknown number gives Natural.
std::int32_t layoutAlignmentNumber(TextAlignment alignment);
TextAlignment textAlignmentFromLayoutNumber(std::int32_t number);

// How lines that do not fit are broken or cut. The values are the platform's numbers.
enum class LineBreakMode : std::int32_t {
  WordWrap = 0,
  CharWrap = 1,
  Clip = 2,
  TruncateHead = 3,
  TruncateTail = 4,
  TruncateMiddle = 5,
};

// The paragraph attribute: taken from the first character of each paragraph.
struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  // Every line of the paragraph is at least this tall; extra height goes above the text.
  float minimumLineHeight = 0;
  // When above 0, no line of the paragraph is taller.
  float maximumLineHeight = 0;

  bool operator==(const ParagraphStyle&) const = default;
  std::string description() const;
};

}  // namespace platform
