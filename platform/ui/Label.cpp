/*
 * Measures and draws a string, either plain with one font and colour or attributed. Setters that
 * can alter the text's size go through changed(), which asks for layout as well as display, while
 * the others only ask for display. Measuring and drawing share textSize and fontForWidth, so the
 * area set aside matches the font the text is drawn in.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/StringDrawing.h"

namespace platform {

const LabelClass& LabelClass::shared() {
  static const LabelClass metadata;
  return metadata;
}

void Label::setUp(const Rect& frame) {
  View::setUp(frame);
  setContentMode(ViewContentMode::Redraw);
}

void Label::changed() {
  setNeedsDisplay();
  setNeedsLayout();
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  // Attributed text takes precedence when measuring and drawing, so it must go for the new plain
  // text to appear.
  attributedText_.reset();
  changed();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  // text_ mirrors the characters because the emptiness checks look only at it; it is filled before
  // the move empties the argument. Passing no value clears both.
  text_ = text ? text->utf8String() : std::string();
  attributedText_ = std::move(text);
  changed();
}

void Label::setFont(const Font& font) {
  font_ = font;
  changed();
}

void Label::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
  highlightedTextColor_ = std::move(color);
  setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
  enabled_ = enabled;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  changed();
}

void Label::setNumberOfLines(std::int32_t lines) {
  numberOfLines_ = lines;
  changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
  adjustsFontSize_ = adjusts;
  changed();
}

void Label::setMinimumFontSize(float size) {
  minimumFontSize_ = size;
  changed();
}

void Label::setShadowColor(std::optional<Color> color) {
  shadowColor_ = std::move(color);
  setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
  shadowOffset_ = offset;
  setNeedsDisplay();
}

Font Label::fontForWidth(float width) const {
  // Shrinking applies only to plain text on a single line, judged by the label's own
  // numberOfLines_ and not by the count handed to textSize.
  if (!adjustsFontSize_ || numberOfLines_ != 1 || attributedText_) return font_;
  float actual = font_.pointSize();
  // The call reports the fitted point size through actual, which starts at the full size.
  sizeWithFont(text_, font_, minimumFontSize_, &actual, width, lineBreakMode_);
  return font_.withSize(actual);
}

Size Label::textSize(Size limit, std::int32_t lines) const {
  if (text_.empty()) return {0, 0};
  if (attributedText_) {
    // One line is measured with unbounded width so that it cannot wrap, then capped: text 250.3
    // wide under a limit of 200 gives 200.
    const Size area{lines == 1 ? FLT_MAX : limit.width, limit.height};
    const auto options = lines == 1 ? StringDrawingOptions::UsesLineFragmentOrigin |
                                          StringDrawingOptions::TruncatesLastVisibleLine
                                    : StringDrawingOptions::UsesLineFragmentOrigin;
    const Rect r = boundingRectWithSize(*attributedText_, area, options);
    return {std::min(std::ceil(r.width()), limit.width), std::ceil(r.height())};
  }
  const Font font = fontForWidth(limit.width);
  if (lines == 1) return sizeWithFont(text_, font, limit.width, lineBreakMode_);
  // A line count caps the height: 3 lines of height 20 under a limit of 50 give 50, under a limit
  // of 100 give 60. Zero leaves the limit as it is.
  const float height = lines > 0
                           ? std::min(limit.height, static_cast<float>(lines) * font.lineHeight())
                           : limit.height;
  return sizeWithFont(text_, font, Size{limit.width, height}, lineBreakMode_);
}

Rect Label::textRectForBounds(const Rect& bounds, std::int32_t numberOfLines) const {
  const Size size = textSize(bounds.size, numberOfLines);
  return {{bounds.minX(), bounds.minY()}, size};
}

void Label::drawTextInRect(const Rect& rect) {
  auto context = GraphicsContextStack::currentContext();
  if (!context || text_.empty()) return;
  // Flooring the offset keeps it whole: a rect 44 high with text 21 high puts the text 11 down.
  const Size size = textSize(rect.size, numberOfLines_);
  // Vertically centred; alignment applies across the full width.
  const Rect area{{rect.minX(), rect.minY() + std::floor((rect.height() - size.height) / 2)},
                  Size{rect.width(), size.height}};
  // Saving and restoring the state keeps the shadow from affecting whatever is drawn next in this
  // context.
  context->saveGState();
  if (shadowColor_) context->setShadow(shadowOffset_, 0, shadowColor_);
  if (attributedText_) {
    drawWithRect(*context, *attributedText_, area, StringDrawingOptions::UsesLineFragmentOrigin);
  } else {
    // The highlighted colour reaches plain text only, and only when one is set.
    Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    drawInRect(*context, text_, area, fontForWidth(rect.width()), lineBreakMode_, alignment_,
               color);
  }
  context->restoreGState();
}

void Label::drawRect(const Rect& /*rect*/) {
  drawTextInRect(bounds());
}

Size Label::sizeThatFits(Size size) const {
  // A one-line label reports its full natural width, even if wider than the size offered; with
  // more lines the text wraps at the offered width.
  const float width = numberOfLines_ == 1 ? FLT_MAX : size.width;
  const float height = FLT_MAX;
  return textSize({width, height}, numberOfLines_);
}

Size Label::intrinsicContentSize() const {
  return sizeThatFits({FLT_MAX, FLT_MAX});
}

}  // namespace platform
