#include "platform/ui/TextField.h"

#include "internal/TextEditing.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/StringDrawing.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

constexpr const char* kBullet = "\u2022";

}  // namespace

const TextFieldClass& TextFieldClass::shared() {
  static const TextFieldClass metadata;
  return metadata;
}

std::string TextField::text() const {
  return utf8FromUtf16(text_);
}

void TextField::setText(std::string_view text) {
  text_ = utf16FromUtf8(text);
  selection_ = {static_cast<std::int32_t>(text_.size()), 0};
  setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  setNeedsDisplay();
}

std::string TextField::displayedText() const {
  if (!secure_) return text();
  std::string bullets;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (!isLowSurrogate(text_[i])) bullets += kBullet;
  }
  return bullets;
}

void TextField::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextField::setSelectedRange(TextRange range) {
  selection_ = clampedTextRange(range, text_.size());
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldBeginEditing(*this).value_or(true)) return false;
  const auto window = this->window();
  const auto previous =
      window ? std::dynamic_pointer_cast<TextField>(window->firstResponder()) : nullptr;
  if (previous) previous->handingOverKeyboard_ = true;
  const bool became = Control::becomeFirstResponder();
  if (previous) previous->handingOverKeyboard_ = false;
  if (!became) return false;
  editing_ = true;
  showKeyboard(true);
  if (delegate) delegate->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return Control::resignFirstResponder();
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldEndEditing(*this).value_or(true)) return false;
  if (!Control::resignFirstResponder()) return false;
  editing_ = false;
  if (!handingOverKeyboard_) showKeyboard(false);
  if (delegate) delegate->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  return true;
}

void TextField::showKeyboard(bool shown) const {
  const auto window = this->window();
  if (!window) return;
  const auto& screen = *window->screen();
  if (shown) {
    Keyboard::show(screen.bounds(), screen.profile().idiom);
  } else {
    Keyboard::hide(screen.bounds(), screen.profile().idiom);
  }
}

bool TextField::replace(TextRange range, std::u16string_view replacement) {
  if (const auto delegate = delegate_.lock()) {
    if (!delegate->textFieldShouldChangeCharacters(*this, range, utf8FromUtf16(replacement))
             .value_or(true)) {
      return false;
    }
  }
  text_.replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length),
                replacement);
  selection_ = {range.location + static_cast<std::int32_t>(replacement.size()), 0};
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification,
                                           static_cast<const TextField*>(this));
  return true;
}

void TextField::insertText(std::string_view text) {
  if (text == "\n") {
    pressReturn();
    return;
  }
  replace(selection_, utf16FromUtf8(text));
}

void TextField::deleteBackward() {
  if (const auto range = backwardDeletionRange(text_, selection_)) replace(*range, u"");
}

void TextField::pressReturn() {
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldReturn(*this).value_or(true)) return;
  sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
  const bool inside = touches.front()->view().get() == this && isTouchInside();
  Control::touchesEnded(touches, event);
  if (inside && isEnabled()) becomeFirstResponder();
}

Size TextField::sizeThatFits(Size size) const {
  return {size.width, font_.lineHeight()};
}

void TextField::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  const bool showsPlaceholder = text_.empty();
  const std::string shown = showsPlaceholder ? placeholder_ : displayedText();
  const Color color = showsPlaceholder ? Color::white(0.7f) : textColor_;
  const Rect b = bounds();
  const Rect line{{b.minX(), b.minY() + (b.height() - font_.lineHeight()) / 2},
                  Size{b.width(), font_.lineHeight()}};
  drawInRect(*context, shown, line, font_, LineBreakMode::TruncateTail, alignment_, color);
}

}  // namespace platform
