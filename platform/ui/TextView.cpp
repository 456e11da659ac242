#include "platform/ui/TextView.h"

#include <cfloat>
#include <cmath>

#include "internal/TextEditing.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/StringDrawing.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace platform {

const TextViewClass& TextViewClass::shared() {
  static const TextViewClass metadata;
  return metadata;
}

std::string TextView::text() const {
  return utf8FromUtf16(text_);
}

void TextView::setText(std::string_view text) {
  text_ = utf16FromUtf8(text);
  selection_ = {static_cast<std::int32_t>(text_.size()), 0};
  setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay();
}

void TextView::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
  inset_ = inset;
  setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
  editable_ = editable;
  if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setSelectedRange(TextRange range) {
  selection_ = clampedTextRange(range, text_.size());
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textViewShouldBeginEditing(*this).value_or(true)) return false;
  if (!View::becomeFirstResponder()) return false;
  if (const auto window = this->window()) {
    Keyboard::show(window->screen()->bounds(), window->screen()->profile().idiom);
  }
  if (delegate) delegate->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return View::resignFirstResponder();
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textViewShouldEndEditing(*this).value_or(true)) return false;
  const auto window = this->window();
  if (!View::resignFirstResponder()) return false;
  if (window) Keyboard::hide(window->screen()->bounds(), window->screen()->profile().idiom);
  if (delegate) delegate->textViewDidEndEditing(*this);
  return true;
}

bool TextView::replace(TextRange range, std::u16string_view replacement) {
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textViewShouldChangeText(*this, range, utf8FromUtf16(replacement))
                       .value_or(true)) {
    return false;
  }
  text_.replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length),
                replacement);
  selection_ = {range.location + static_cast<std::int32_t>(replacement.size()), 0};
  setNeedsDisplay();
  if (delegate) delegate->textViewDidChange(*this);
  return true;
}

void TextView::insertText(std::string_view text) {
  if (editable_) replace(selection_, utf16FromUtf8(text));
}

void TextView::deleteBackward() {
  if (!editable_) return;
  if (const auto range = backwardDeletionRange(text_, selection_)) replace(*range, u"");
}

float TextView::horizontalPadding() const {
  return inset_.left + inset_.right + 2 * kLinePadding;
}

Size TextView::sizeThatFits(Size size) const {
  const float width = std::max(0.0f, size.width - horizontalPadding());
  const std::string content = text();
  const Size text = content.empty() ? Size{0, font_.lineHeight()}
                                    : sizeWithFont(content, font_, Size{width, FLT_MAX});
  return {size.width, std::ceil(text.height + inset_.top + inset_.bottom)};
}

void TextView::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context || text_.empty()) return;
  const Rect area = bounds().insetBy(inset_).insetBy(EdgeInsets{0, kLinePadding, 0, kLinePadding});
  drawInRect(*context, text(), area, font_, LineBreakMode::WordWrap, alignment_, textColor_);
}

}  // namespace platform
