#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttributes.h"

namespace platform {

// Measuring and drawing strings as the UI platform's string drawing does, in a view's y-down
// space, with the shared text engine. Plain strings are UTF-8 in one font; every line of such
// a string is font.lineHeight() tall. Wrapping always goes by words (by characters for
// CharWrap); where lines are limited by a height, the last one shown is cut by the truncating
// mode (tail, head or middle) to show the rest of its paragraph, when that does not fit on it
// (text of later paragraphs left out adds no token). An empty string measures as zero.
//
// Sizes of the sizeWithFont family are rounded up to whole points; bounding rectangles are
// not.

// Options of the bounding-rectangle measurement and drawing (the platform's bits).
enum class StringDrawingOptions : std::int32_t {
  None = 0,
  // Lines wrap within the width, and the rectangle starts at the top of the first line;
  // without it the text is one line and the rectangle's origin is its baseline's left end.
  UsesLineFragmentOrigin = 1 << 0,
  // Only the lines that fit in the height count (at least one), the last one shown cut at the
  // end (or as its paragraph's truncating mode says) when text remains.
  TruncatesLastVisibleLine = 1 << 5,
};

constexpr StringDrawingOptions operator|(StringDrawingOptions a, StringDrawingOptions b) {
  return static_cast<StringDrawingOptions>(static_cast<std::int32_t>(a) |
                                           static_cast<std::int32_t>(b));
}
constexpr bool hasOption(StringDrawingOptions options, StringDrawingOptions option) {
  return (static_cast<std::int32_t>(options) & static_cast<std::int32_t>(option)) != 0;
}

// The text on one line: its width (trailing spaces included) and the font's line height.
Size sizeWithFont(std::string_view text, const Font& font);
// One line cut to width: by the mode's truncation, or clipped.
Size sizeWithFont(std::string_view text, const Font& font, float width, LineBreakMode mode);
// Wrapped within size.width; only the lines that fit in size.height count (at least one).
Size sizeWithFont(std::string_view text, const Font& font, Size size,
                  LineBreakMode mode = LineBreakMode::WordWrap);
// One line at the font's size or, when it does not fit the width, at the largest size that
// does, trying each whole point below the font's size down to minFontSize (then cut by the
// mode). actualFontSize, when given, receives the size used.
Size sizeWithFont(std::string_view text, const Font& font, float minFontSize, float* actualFontSize,
                  float width, LineBreakMode mode);

// The rectangle the text takes within size (a width or height of FLT_MAX means no limit; the
// height only limits with TruncatesLastVisibleLine).
Rect boundingRectWithSize(std::string_view text, Size size, StringDrawingOptions options,
                          const TextAttributes& attributes);
Rect boundingRectWithSize(const AttributedString& text, Size size, StringDrawingOptions options);

// Draws the text wrapped in rect (the lines that fit its height, at least one), each line
// aligned within the width; the last line shown is cut by the mode as above. Returns
// the size drawn, as sizeWithFont(text, font, rect.size, mode).
Size drawInRect(GraphicsContext& context, std::string_view text, const Rect& rect, const Font& font,
                LineBreakMode mode = LineBreakMode::WordWrap,
                TextAlignment alignment = TextAlignment::Left, const Color& color = Color::black());
// Draws the text on one line from point, the top of the line.
Size drawAtPoint(GraphicsContext& context, std::string_view text, Point point, const Font& font,
                 const Color& color = Color::black());
// Draws as boundingRectWithSize measures, from rect's origin (the top of the first line with
// UsesLineFragmentOrigin, else the baseline).
void drawWithRect(GraphicsContext& context, const AttributedString& text, const Rect& rect,
                  StringDrawingOptions options);

}  // namespace platform
