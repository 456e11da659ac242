#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextRange.h"
#include "platform/ui/View.h"

namespace platform {

class TextView;

// Optional questions and news; an empty answer takes the default (allow).
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual std::optional<bool> textViewShouldBeginEditing(TextView& /*view*/) {
    return std::nullopt;
  }
  virtual void textViewDidBeginEditing(TextView& /*view*/) {}
  virtual std::optional<bool> textViewShouldEndEditing(TextView& /*view*/) { return std::nullopt; }
  virtual void textViewDidEndEditing(TextView& /*view*/) {}
  // Range in UTF-16 units; replacement in UTF-8.
  virtual std::optional<bool> textViewShouldChangeText(TextView& /*view*/, TextRange /*range*/,
                                                       std::string_view /*replacement*/) {
    return std::nullopt;
  }
  virtual void textViewDidChange(TextView& /*view*/) {}
};

class TextViewClass : public ViewClass {
 public:
  static const TextViewClass& shared();
  std::string_view name() const override { return "TextView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

// Wrapped text, editable unless told otherwise; "\n" from the keyboard starts a new line.
// Text sits inside the container inset and a line padding on each side.
class TextView : public View {
 public:
  static constexpr float kLinePadding = 5;

  const ViewClass& metadata() const override { return TextViewClass::shared(); }

  std::string text() const;
  void setText(std::string_view text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(const EdgeInsets& inset);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);

  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

  bool hasText() const { return !text_.empty(); }
  void insertText(std::string_view text);
  void deleteBackward();

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  Size sizeThatFits(Size size) const override;
  void drawRect(const Rect& rect) override;

 private:
  bool replace(TextRange range, std::u16string_view replacement);
  float horizontalPadding() const;

  std::u16string text_;
  TextRange selection_{0, 0};
  Font font_ = Font::systemFont(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  EdgeInsets inset_{8, 0, 8, 0};
  bool editable_ = true;
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform
