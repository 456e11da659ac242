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
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

namespace platform {

class EditableText;
class TextView;

// Optional questions and news; an empty answer takes the default (allow). The text view is a
// scroll view, so its delegate hears of scrolling as well.
class TextViewDelegate : public ScrollViewDelegate {
 public:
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
  const ViewClass* superclass() const override { return &ScrollViewClass::shared(); }
};

// Wrapped text in a scroll view, editable unless told otherwise; "\n" from the keyboard starts a
// new line. The content is the laid-out text inside the container inset and a line padding on
// each side; while editing, every change scrolls the caret (or the selection's end) into view.
// A tap begins editing and puts the caret at the nearest character boundary.
class TextView : public ScrollView, public TextInput {
 public:
  static constexpr float kLinePadding = 5;

  TextView();
  ~TextView() override;

  const ViewClass& metadata() const override { return TextViewClass::shared(); }

  std::string text() const;
  // Programmatic: no delegate question; the caret goes to the end.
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

  // UTF-16 units.
  TextRange selectedRange() const override;
  void setSelectedRange(TextRange range) override;
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

  // Keyboard input; "\n" starts a new line, typed or pasted.
  bool hasText() const override;
  void insertText(std::string_view text) override;
  void insertPastedText(std::string_view text) override;
  void deleteBackward() override;
  std::u16string_view textUnits() const override;
  // By the lines as laid out.
  std::int32_t caretIndexAfter(TextLineMovement movement, std::int32_t index) const override;
  void setCaretHidden(bool hidden) override;

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // Touches on an editable text view stop here.
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  class ContentView;
  struct Layout;

  bool replace(TextRange range, std::u16string_view replacement);
  bool ownsTouches(const TouchSet& touches) const;
  // The text's look or extent changed: new content size, redrawn content.
  void textDidChange();
  float horizontalPadding() const;
  // The text laid out for a content of that width.
  Layout layOut(float width) const;
  // Where the caret before index stands, in content coordinates.
  Rect caretRect(const Layout& layout, std::int32_t index) const;
  std::int32_t indexAt(const Layout& layout, Point point) const;
  void scrollCaretToVisible();
  void drawContent(const Rect& area) const;

  std::unique_ptr<EditableText> text_;
  std::shared_ptr<ContentView> content_;
  Font font_ = Font::systemFont(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  EdgeInsets inset_{8, 0, 8, 0};
  bool editable_ = true;
  bool caretHidden_ = false;
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform
