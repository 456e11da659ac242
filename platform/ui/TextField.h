#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextRange.h"
#include "platform/ui/Control.h"

namespace platform {

class TextField;

// Posted (sender: the field) after every edit the user made.
inline constexpr const char* kTextFieldTextDidChangeNotification =
    "UITextFieldTextDidChangeNotification";

// Optional questions and news; an empty answer takes the default (allow).
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual std::optional<bool> textFieldShouldBeginEditing(TextField& /*field*/) {
    return std::nullopt;
  }
  virtual void textFieldDidBeginEditing(TextField& /*field*/) {}
  virtual std::optional<bool> textFieldShouldEndEditing(TextField& /*field*/) {
    return std::nullopt;
  }
  virtual void textFieldDidEndEditing(TextField& /*field*/) {}
  // Range in UTF-16 units of the current text; replacement in UTF-8.
  virtual std::optional<bool> textFieldShouldChangeCharacters(TextField& /*field*/,
                                                              TextRange /*range*/,
                                                              std::string_view /*replacement*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> textFieldShouldReturn(TextField& /*field*/) { return std::nullopt; }
};

class TextFieldClass : public ViewClass {
 public:
  static const TextFieldClass& shared();
  std::string_view name() const override { return "TextField"; }
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
  bool drawsContent() const override { return true; }
};

// One line of editable text. Typing reaches it as first responder through insertText and
// deleteBackward; the delegate may veto each change. Becoming first responder shows the
// simulated keyboard, resigning hides it.
class TextField : public Control {
 public:
  const ViewClass& metadata() const override { return TextFieldClass::shared(); }

  std::string text() const;
  // Programmatic: no delegate question, no events; the caret goes to the end.
  void setText(std::string_view text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);
  // What the field shows: the text, bullets for secure entry, or empty.
  std::string displayedText() const;

  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);

  // UTF-16 units.
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);

  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  // Shown in the keyboard's place (a picker, say) while editing; null for the keyboard.
  const std::shared_ptr<View>& inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
  bool isEditing() const { return editing_; }

  // Keyboard input; "\n" is the return key.
  bool hasText() const { return !text_.empty(); }
  void insertText(std::string_view text);
  void deleteBackward();

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  void touchesEnded(const TouchSet& touches, const Event& event) override;
  Size sizeThatFits(Size size) const override;
  void drawRect(const Rect& rect) override;

 private:
  bool replace(TextRange range, std::u16string_view replacement);
  void pressReturn();
  void showKeyboard(bool shown) const;

  std::u16string text_;
  TextRange selection_{0, 0};
  std::string placeholder_;
  bool secure_ = false;
  bool editing_ = false;
  // Set while focus passes straight to another text input, which keeps the keyboard up.
  bool handingOverKeyboard_ = false;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  std::weak_ptr<TextFieldDelegate> delegate_;
  std::shared_ptr<View> inputView_;
};

}  // namespace platform
