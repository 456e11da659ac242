/*
 * Measures and draws strings by laying them out with the shared text engine. Plain strings first
 * become attributed text; a set of rules then says whether they stay on one line or wrap, and
 * within what limits. Measuring and drawing go through the same layout step, so they agree when
 * given the same text and limits. Sizes of plain strings are rounded up to whole points, while
 * bounding rectangles are left exact. No layout is kept between calls.
 */
#include "platform/text/StringDrawing.h"

#include <cmath>
#include <limits>

#include "internal/TextLayout.h"
#include "internal/TextLayoutConstants.h"
#include "platform/text/TextEngine.h"

namespace platform {
namespace {

// Passed as a width or height that should not limit the layout.
constexpr float kUnlimited = std::numeric_limits<float>::max();

// Every line of a plain string is the font's line height tall, whatever fonts stand in for
// characters the face lacks.
std::shared_ptr<const AttributedString> plainText(std::string_view text, const Font& font,
                                                  LineBreakMode mode, TextAlignment alignment,
                                                  const Color& color) {
  ParagraphStyle style;
  style.alignment = alignment;
  style.lineBreakMode = mode;
  // Equal minimum and maximum pin the line height, so a taller fallback font cannot change it.
  style.minimumLineHeight = style.maximumLineHeight = font.lineHeight();
  return std::make_shared<const AttributedString>(
      text, TextAttributes{{std::string(kFontAttributeName), font},
                           {std::string(kParagraphStyleAttributeName), style},
                           {std::string(kForegroundColorAttributeName), color}});
}

TextLayout layOut(const std::shared_ptr<const AttributedString>& text,
                  const TextLayoutRules& rules) {
  return layoutText(text, {0, text->length()}, TextEngine::shared(), rules);
}

TextLayoutRules singleLine(float width, bool truncates = false) {
  TextLayoutRules rules;
  rules.style = TextLayoutRules::Style::StringDrawing;
  rules.singleLine = true;
  rules.width = width;
  rules.height = kUnlimited;
  rules.truncateLastVisibleLine = truncates;
  return rules;
}

TextLayoutRules wrapped(Size size, bool truncates = false) {
  TextLayoutRules rules;
  rules.style = TextLayoutRules::Style::StringDrawing;
  rules.width = size.width;
  rules.height = size.height;
  rules.truncateLastVisibleLine = truncates;
  rules.atLeastOneLine = true;
  return rules;
}

// Chooses one line or wrapping, and which side of size counts. For 100 by 20 without truncation,
// one line ignores both numbers, and wrapping uses the 100 but ignores the 20. With truncation,
// one line is held to 100 and wrapped text to 100 by 20.
TextLayoutRules boundingRules(Size size, StringDrawingOptions options) {
  const bool truncates = hasOption(options, StringDrawingOptions::TruncatesLastVisibleLine);
  if (!hasOption(options, StringDrawingOptions::UsesLineFragmentOrigin)) {
    return singleLine(truncates ? size.width : kUnlimited, truncates);
  }
  return wrapped({size.width, truncates ? size.height : kUnlimited}, truncates);
}

// The first line's width, trailing white space included, or 0 when the layout has no lines.
float lineWidth(const TextLayout& layout) {
  return layout.lines.empty() ? 0 : layout.lines.front().line.typographicBounds().width;
}

// Whole points, without letting float noise in a sum of advances add one.
float roundedUp(float value) {
  // 12.0005 stays 12, while 12.3 becomes 13.
  return std::ceil(value - 1e-3f);
}

Size roundedUp(Size size) {
  return {roundedUp(size.width), roundedUp(size.height)};
}

// Draws the lines with their tops from origin, in a y-down user space.
void drawLines(GraphicsContext& context, const TextLayout& layout, Point origin) {
  for (const LaidOutLine& placed : layout.lines) {
    context.saveGState();
    // Moves to the line's baseline before flipping, so the offsets are still read in y-down units.
    // The flip is needed because Line::draw expects y to point up, and the saved state keeps it
    // from carrying over to the next line.
    context.translateCTM(origin.x + placed.x, origin.y + placed.baseline);
    context.scaleCTM(1, -1);
    placed.line.draw(context, {0, 0});
    context.restoreGState();
  }
}

}  // namespace

Size sizeWithFont(std::string_view text, const Font& font) {
  if (text.empty()) return {};
  const TextLayout layout =
      layOut(plainText(text, font, LineBreakMode::WordWrap, TextAlignment::Left, Color::black()),
             singleLine(kUnlimited));
  return roundedUp(Size{lineWidth(layout), layout.height});
}

Size sizeWithFont(std::string_view text, const Font& font, float width, LineBreakMode mode) {
  if (text.empty()) return {};
  const TextLayout layout =
      layOut(plainText(text, font, mode, TextAlignment::Left, Color::black()), singleLine(width));
  // The line may come out wider than the limit, so the result is capped: 120 in a width of 100
  // reports 100.
  return roundedUp(Size{std::min(lineWidth(layout), width), layout.height});
}

Size sizeWithFont(std::string_view text, const Font& font, Size size, LineBreakMode mode) {
  if (text.empty()) return {};
  const TextLayout layout =
      layOut(plainText(text, font, mode, TextAlignment::Left, Color::black()), wrapped(size));
  return roundedUp(Size{layout.width, layout.height});
}

// Shrinks the font in steps of one point until the text fits on one line. From 17 with a minimum
// of 12 it tries 17, 16, 15, 14 and 13, then takes 12 without testing it, so the text may still be
// too wide. There is no shrinking for empty text, or for a minimum that is not above 0 or not
// below the font's size.
Size sizeWithFont(std::string_view text, const Font& font, float minFontSize, float* actualFontSize,
                  float width, LineBreakMode mode) {
  float chosen = font.pointSize();
  if (!text.empty() && minFontSize > 0 && minFontSize < font.pointSize()) {
    const auto fits = [&](float pointSize) {
      const TextLayout layout = layOut(
          plainText(text, font.withSize(pointSize), mode, TextAlignment::Left, Color::black()),
          singleLine(kUnlimited));
      return lineWidth(layout) <= width + kLayoutTolerance;
    };
    if (!fits(chosen)) {
      chosen = minFontSize;
      for (float candidate = font.pointSize() - 1; candidate > minFontSize; candidate -= 1) {
        if (fits(candidate)) {
          chosen = candidate;
          break;
        }
      }
    }
  }
  // Written even when nothing was shrunk or the text is empty.
  if (actualFontSize) *actualFontSize = chosen;
  return sizeWithFont(text, font.withSize(chosen), width, mode);
}

Rect boundingRectWithSize(std::string_view text, Size size, StringDrawingOptions options,
                          const TextAttributes& attributes) {
  return boundingRectWithSize(AttributedString(text, attributes), size, options);
}

Rect boundingRectWithSize(const AttributedString& text, Size size, StringDrawingOptions options) {
  if (text.empty()) return {};
  // The layout takes its text by shared pointer, so the caller's string is copied first.
  const auto shared = std::make_shared<const AttributedString>(text);
  const TextLayout layout = layOut(shared, boundingRules(size, options));
  if (!hasOption(options, StringDrawingOptions::UsesLineFragmentOrigin)) {
    // Without line fragment origins the rectangle is relative to the first baseline: baseline 12
    // and height 15 give y from -12 to 3.
    const float baseline = layout.lines.empty() ? 0 : layout.lines.front().baseline;
    return {0, -baseline, lineWidth(layout), layout.height};
  }
  return {0, 0, layout.width, layout.height};
}

Size drawInRect(GraphicsContext& context, std::string_view text, const Rect& rect, const Font& font,
                LineBreakMode mode, TextAlignment alignment, const Color& color) {
  if (text.empty()) return {};
  const TextLayout layout =
      layOut(plainText(text, font, mode, alignment, color), wrapped(rect.size));
  // Drawn at exact positions; only the returned size is rounded.
  drawLines(context, layout, rect.origin);
  return roundedUp(Size{layout.width, layout.height});
}

Size drawAtPoint(GraphicsContext& context, std::string_view text, Point point, const Font& font,
                 const Color& color) {
  if (text.empty()) return {};
  const TextLayout layout =
      layOut(plainText(text, font, LineBreakMode::WordWrap, TextAlignment::Left, color),
             singleLine(kUnlimited));
  // The point is the top left of the line, not its baseline, because drawLines adds the baseline
  // itself.
  drawLines(context, layout, point);
  return roundedUp(Size{lineWidth(layout), layout.height});
}

void drawWithRect(GraphicsContext& context, const AttributedString& text, const Rect& rect,
                  StringDrawingOptions options) {
  if (text.empty()) return;
  const auto shared = std::make_shared<const AttributedString>(text);
  const TextLayout layout = layOut(shared, boundingRules(rect.size, options));
  Point origin = rect.origin;
  if (!hasOption(options, StringDrawingOptions::UsesLineFragmentOrigin) && !layout.lines.empty()) {
    // Here the rectangle's origin is on the first baseline. Taking the baseline off cancels what
    // drawLines adds: y 50 with baseline 12 becomes 38, and the glyphs sit at 50 again.
    origin.y -= layout.lines.front().baseline;
  }
  drawLines(context, layout, origin);
}

}  // namespace platform
