/*
 * Edits the attributes of a string in place and measures how much room a string needs under a line
 * limit. The setters work on the given range, or on the whole string when none is given. Those
 * taking an optional value clear the attribute when it is empty. Measuring leaves the string
 * untouched and lays it out first only for limits above one.
 */
#include "loom/LMAttributedString.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/text/Framesetter.h"
#include "platform/text/TextAttributes.h"

using namespace platform;

namespace {

TextRange resolved(const AttributedString& string, std::optional<TextRange> range) {
  return range.value_or(TextRange{0, string.length()});
}

}  // namespace

void loom_setTextAlignment(AttributedString& string, TextAlignment alignment,
                           LineBreakMode lineBreakMode, float lineHeight,
                           std::optional<TextRange> range) {
  // Starts from a fresh style, so fields other than these four take their defaults instead of
  // being carried over from the string.
  ParagraphStyle style;
  style.alignment = alignment;
  style.lineBreakMode = lineBreakMode;
  // Equal minimum and maximum pin each line to one height.
  style.minimumLineHeight = lineHeight;
  style.maximumLineHeight = lineHeight;
  string.addAttribute(kParagraphStyleAttributeName, style, resolved(string, range));
}

void loom_setTextColor(AttributedString& string, const std::optional<Color>& color,
                       std::optional<TextRange> range) {
  const TextRange where = resolved(string, range);
  // Removal comes before the test, so an empty colour still clears the range.
  string.removeAttribute(kForegroundColorAttributeName, where);
  if (color) string.addAttribute(kForegroundColorAttributeName, *color, where);
}

void loom_setFont(AttributedString& string, const std::optional<Font>& font,
                  std::optional<TextRange> range) {
  const TextRange where = resolved(string, range);
  string.removeAttribute(kFontAttributeName, where);
  if (font) string.addAttribute(kFontAttributeName, *font, where);
}

void loom_setUnderlineStyle(AttributedString& string, std::int32_t style, std::int32_t modifier,
                            std::optional<TextRange> range) {
  const TextRange where = resolved(string, range);
  string.removeAttribute(kUnderlineStyleAttributeName, where);
  string.addAttribute(kUnderlineStyleAttributeName, style | modifier, where);
}

void loom_setStrokeWidth(AttributedString& string, float width, std::optional<TextRange> range) {
  const TextRange where = resolved(string, range);
  string.removeAttribute(kStrokeWidthAttributeName, where);
  string.addAttribute(kStrokeWidthAttributeName, width, where);
}

void loom_setStrokeColor(AttributedString& string, const std::optional<Color>& color,
                         std::optional<TextRange> range) {
  const TextRange where = resolved(string, range);
  string.removeAttribute(kStrokeColorAttributeName, where);
  if (color) string.addAttribute(kStrokeColorAttributeName, *color, where);
}

void loom_setKern(AttributedString& string, float kern, std::optional<TextRange> range) {
  const TextRange where = resolved(string, range);
  string.removeAttribute(kKernAttributeName, where);
  string.addAttribute(kKernAttributeName, kern, where);
}

Size LMAttributedStringSizeForLines(const AttributedString* string, Size constraintSize,
                                    std::int32_t numberOfLines) {
  if (!string) return {};
  const Framesetter framesetter(*string);
  TextRange range{0, 0};
  Size constraint = constraintSize;
  if (numberOfLines == 1) {
    // One line must not wrap, so constraintSize is ignored and the width may exceed it.
    constraint = {FLT_MAX, FLT_MAX};
  } else if (numberOfLines > 1) {
    const Frame frame =
        framesetter.createFrame({0, 0}, {0, 0, constraintSize.width, constraintSize.height});
    const auto& lines = frame.lines();
    if (!lines.empty()) {
      // With a limit of 3, five laid-out lines give index 2 and two give index 1; without the
      // empty check, the unsigned subtraction would wrap round.
      const std::size_t last = std::min<std::size_t>(numberOfLines, lines.size()) - 1;
      // The range starts at 0, so the last line's end is also its length.
      range = {0, lines[last].stringRange().max()};
    }
  }
  const Size size = framesetter.suggestFrameSize(range, constraint);
  // Rounds up so that fractions are not cut off: 100.2 becomes 101.
  return {std::ceil(size.width), std::ceil(size.height)};
}
