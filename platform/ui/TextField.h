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
#include "platform/ui/TextInput.h"

namespace platform {

class Button;
class EditableText;
class TextField;

// When a side view or the clear button shows.
enum class TextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };

// Traits the keyboard reads; the simulated one types what it is given.
enum class ReturnKeyType { Default = 0, Go = 1, Next = 4, Search = 6, Send = 7, Done = 9 };
enum class TextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };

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
  // Asked before the clear button or clears-on-begin-editing empties the field.
  virtual std::optional<bool> textFieldShouldClear(TextField& /*field*/) { return std::nullopt; }
};

class TextFieldClass : public ViewClass {
 public:
  static const TextFieldClass& shared();
  std::string_view name() const override { return "TextField"; }
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
  bool drawsContent() const override { return true; }
};

// One line of editable text. Typing reaches it as first responder through insertText and
// deleteBackward; the delegate may veto each change. Text inserted or set loses its line breaks
// (CR, LF), as in a web page's one-line input; tabs stay. A tap begins editing and puts the caret
// at the nearest character boundary. Becoming first responder shows the simulated keyboard,
// resigning hides it. Side views and a clear button flank the text as their modes say.
class TextField : public Control, public TextInput {
 public:
  static constexpr Size kClearButtonSize{19, 19};

  TextField();
  ~TextField() override;

  const ViewClass& metadata() const override { return TextFieldClass::shared(); }
  void setUp(const Rect& frame) override;

  std::string text() const;
  // Programmatic: no delegate question, no events; the caret goes to the end. Line breaks are
  // dropped.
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
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style);

  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode);
  bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
  void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode mode);
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);
  TextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(TextFieldViewMode mode);

  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
  void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
  TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
  void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }

  // Layout overrides, in bounds coordinates for the given bounds and the current state.
  virtual Rect borderRectForBounds(const Rect& bounds) const { return bounds; }
  virtual Rect textRectForBounds(const Rect& bounds) const;
  virtual Rect placeholderRectForBounds(const Rect& bounds) const;
  virtual Rect editingRectForBounds(const Rect& bounds) const;
  virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
  virtual Rect leftViewRectForBounds(const Rect& bounds) const;
  virtual Rect rightViewRectForBounds(const Rect& bounds) const;

  // UTF-16 units.
  TextRange selectedRange() const override;
  void setSelectedRange(TextRange range) override;

  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  // Shown in the keyboard's place (a picker, say) while editing; null for the keyboard.
  const std::shared_ptr<View>& inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
  bool isEditing() const { return editing_; }

  // Keyboard input; "\n" alone is the return key, line breaks in other text are dropped before
  // the delegate is asked. Pasted text loses all its line breaks: nothing left, nothing changes.
  bool hasText() const override;
  void insertText(std::string_view text) override;
  void insertPastedText(std::string_view text) override;
  void deleteBackward() override;
  std::u16string_view textUnits() const override;
  void setCaretHidden(bool hidden) override;
  // Secure entry keeps its text to itself.
  bool allowsCopying() const override { return !secure_; }

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  void touchesEnded(const TouchSet& touches, const Event& event) override;
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void drawRect(const Rect& rect) override;

 private:
  void makeClearButton();
  bool replace(TextRange range, std::u16string_view replacement);
  void pressReturn();
  // Empties the field as the user's edit, when the delegate agrees.
  void clearAsUser();
  void textDidChangeByUser();
  bool showsClearButton(bool editing) const;
  Rect contentRect(const Rect& bounds, bool editing) const;
  float displayedWidth(std::int32_t units) const;
  // The x where the displayed text starts in area, scrolled to keep the caret in view.
  float textOriginX(const Rect& area) const;
  std::int32_t caretIndexAt(float x) const;
  void drawBorder(GraphicsContext& context) const;

  std::unique_ptr<EditableText> text_;
  std::string placeholder_;
  bool secure_ = false;
  bool editing_ = false;
  bool caretHidden_ = false;
  // Set while focus passes straight to another text input, which keeps the keyboard up.
  bool handingOverKeyboard_ = false;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  bool clearsOnBeginEditing_ = false;
  std::shared_ptr<Button> clearButton_;
  std::shared_ptr<View> leftView_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
  std::shared_ptr<View> rightView_;
  TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
  TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
  std::weak_ptr<TextFieldDelegate> delegate_;
  std::shared_ptr<View> inputView_;
};

}  // namespace platform
