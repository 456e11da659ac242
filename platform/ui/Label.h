#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/View.h"

namespace platform {

class LabelClass : public ViewClass {
 public:
  static const LabelClass& shared();
  std::string_view name() const override { return "Label"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

// Read-only text: plain in one font and colour, or attributed; centred vertically in its
// bounds, on numberOfLines lines (0: as many as fit). Redrawn when its size changes (content
// mode Redraw), so that text never shows stretched.
class Label : public View {
 public:
  const ViewClass& metadata() const override { return LabelClass::shared(); }
  void setUp(const Rect& frame) override;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Setting attributed text replaces the plain text with its characters.
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);

  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> color);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  std::int32_t numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(std::int32_t lines);

  // One-line labels shrink the font, down to the minimum, to fit the width.
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts);
  float minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(float size);

  const std::optional<Color>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> color);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);

  // Where the text goes within bounds, for at most that many lines (0: no limit).
  virtual Rect textRectForBounds(const Rect& bounds, std::int32_t numberOfLines) const;
  virtual void drawTextInRect(const Rect& rect);

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;
  void drawRect(const Rect& rect) override;

 private:
  Size textSize(Size limit, std::int32_t lines) const;
  Font fontForWidth(float width) const;
  void changed();

  std::string text_;
  std::optional<AttributedString> attributedText_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  std::optional<Color> highlightedTextColor_;
  bool highlighted_ = false;
  bool enabled_ = true;
  TextAlignment alignment_ = TextAlignment::Left;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  std::int32_t numberOfLines_ = 1;
  bool adjustsFontSize_ = false;
  float minimumFontSize_ = 0;
  std::optional<Color> shadowColor_;
  Size shadowOffset_{0, -1};
};

}  // namespace platform
