/*
 * Edits and draws one line of text, which EditableText holds as UTF-16 together with the
 * selection. Typing, pasting and deleting pass through replace(), which asks the delegate, changes
 * the text and then reports through textDidChangeByUser; setText skips both the question and the
 * report. Becoming and resigning first responder switch editing_, which decides the side views
 * that show, the text's area and whether a caret is drawn. Layout places only the side views and
 * the clear button, while drawRect paints border, text, selection and caret. Drawing and hit
 * testing share textOriginX and displayedWidth, so a tap lands on the character seen there.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "internal/TextEditing.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/StringDrawing.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

constexpr const char* kBullet = "\u2022";
constexpr float kClearButtonGap = 4;
constexpr float kRoundedRectRadius = 5;

bool modeShows(TextFieldViewMode mode, bool editing) {
  switch (mode) {
    case TextFieldViewMode::Never:
      return false;
    case TextFieldViewMode::WhileEditing:
      return editing;
    case TextFieldViewMode::UnlessEditing:
      return !editing;
    case TextFieldViewMode::Always:
      return true;
  }
  return false;
}

// One line takes text without its line breaks (CR, LF or both), as a web page's one-line input
// does: a line copied from a terminal or a file comes with its break. Neither byte is ever part
// of a longer UTF-8 sequence.
std::string withoutLineBreaks(std::string_view text) {
  std::string line(text);
  std::erase_if(line, [](char byte) { return byte == '\r' || byte == '\n'; });
  return line;
}

// Room the border leaves on each side of the text.
float horizontalInset(TextBorderStyle style) {
  switch (style) {
    case TextBorderStyle::None:
      return 0;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
      return 4;
    case TextBorderStyle::RoundedRect:
      return 7;
  }
  return 0;
}

// A grey disc with a white cross.
std::shared_ptr<const Image> clearButtonImage() {
  GraphicsContextStack::beginImageContext(TextField::kClearButtonSize, false, 0);
  if (auto context = GraphicsContextStack::currentContext()) {
    const Rect disc{{0, 0}, TextField::kClearButtonSize};
    context->setFillColor(Color::white(0.7f));
    context->fillEllipseInRect(disc.insetBy(1, 1));
    context->setStrokeColor(Color::white(1));
    context->setLineWidth(1.5f);
    // One pair of coordinates serves both axes, so the cross is centred only as long as
    // kClearButtonSize is square.
    const float a = disc.midX() - 3.5f;
    const float b = disc.midX() + 3.5f;
    context->moveTo({a, a});
    context->addLineTo({b, b});
    context->moveTo({b, a});
    context->addLineTo({a, b});
    context->strokePath();
  }
  // The picture must be fetched before endImageContext, while the context drawn into is still the
  // current one.
  auto image = GraphicsContextStack::imageFromCurrentImageContext();
  GraphicsContextStack::endImageContext();
  return image;
}

}  // namespace

const TextFieldClass& TextFieldClass::shared() {
  static const TextFieldClass metadata;
  return metadata;
}

// The text model exists from construction on, which is why the methods use text_ without a null
// check.
TextField::TextField() : text_(std::make_unique<EditableText>()) {}

TextField::~TextField() = default;

void TextField::setUp(const Rect& frame) {
  Control::setUp(frame);
  // The text is drawn, not laid out in subviews: a new width draws it anew rather than
  // stretching the old picture.
  setContentMode(ViewContentMode::Redraw);
}

void TextField::makeClearButton() {
  clearButton_ = Button::make();
  clearButton_->setImage(clearButtonImage(), ControlStateNormal);
  clearButton_->setHidden(true);
  // The field holds the button and the button holds this handler, so a strong pointer here would
  // form a cycle and keep the field alive.
  std::weak_ptr<View> weak = weak_from_this();
  clearButton_->addHandler(
      [weak](Control&) {
        if (auto field = std::static_pointer_cast<TextField>(weak.lock())) field->clearAsUser();
      },
      ControlEventTouchUpInside);
  addSubview(clearButton_);
}

std::string TextField::text() const {
  return text_->utf8();
}

std::u16string_view TextField::textUnits() const {
  return text_->units();
}

bool TextField::hasText() const {
  return !text_->empty();
}

// Neither asks the delegate nor sends the editing-changed event. Layout is needed as well as
// drawing because the clear button shows only while there is text.
void TextField::setText(std::string_view text) {
  text_->set(withoutLineBreaks(text));
  setNeedsDisplay();
  setNeedsLayout();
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
  for (const char16_t unit : text_->units()) {
    // Counting only units that are not low surrogates gives one bullet per code point: a letter
    // followed by an emoji stored as a pair is three units but two bullets.
    if (!isLowSurrogate(unit)) bullets += kBullet;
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

void TextField::setBorderStyle(TextBorderStyle style) {
  borderStyle_ = style;
  setNeedsDisplay();
  // The border's inset moves the clear button too, so a new style needs layout and not just
  // drawing.
  setNeedsLayout();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
  clearButtonMode_ = mode;
  // Made on first use: most fields never show one.
  if (mode != TextFieldViewMode::Never && !clearButton_) makeClearButton();
  setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
  leftViewMode_ = mode;
  setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  if (rightView_) addSubview(rightView_);
  setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
  rightViewMode_ = mode;
  setNeedsLayout();
}

TextRange TextField::selectedRange() const {
  return text_->selection();
}

void TextField::setSelectedRange(TextRange range) {
  text_->select(range);
  setNeedsDisplay();
}

void TextField::setCaretHidden(bool hidden) {
  if (std::exchange(caretHidden_, hidden) != hidden) setNeedsDisplay();
}

// Asks the delegate first, then lets Control take the status, and only after that marks the field
// as editing and reports it. A refusal at either point leaves editing_ and the keyboard as they
// were.
bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldBeginEditing(*this).value_or(true)) return false;
  const auto window = this->window();
  // If another text field has the keyboard, it resigns while this one takes over. The flag makes
  // its resignFirstResponder skip hiding the keyboard, which would otherwise go down and come
  // straight up again. Other kinds of responder give null here and are left alone.
  const auto previous =
      window ? std::dynamic_pointer_cast<TextField>(window->firstResponder()) : nullptr;
  if (previous) previous->handingOverKeyboard_ = true;
  const bool became = Control::becomeFirstResponder();
  // Cleared even when the change failed, so that a later, ordinary resignation of that field still
  // hides the keyboard.
  if (previous) previous->handingOverKeyboard_ = false;
  if (!became) return false;
  editing_ = true;
  // Runs as a user's clearing: the delegate may refuse it, and the editing-changed event goes out
  // before the delegate and handlers hear that editing began.
  if (clearsOnBeginEditing_) clearAsUser();
  setNeedsDisplay();
  setNeedsLayout();
  showKeyboardFor(*this, true);
  if (delegate) delegate->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  return true;
}

// The delegate's refusal or Control's leaves the field editing. The end is reported only once
// editing_ is false, so a receiver that asks the field finds it already out of editing.
bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return Control::resignFirstResponder();
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldEndEditing(*this).value_or(true)) return false;
  if (!Control::resignFirstResponder()) return false;
  editing_ = false;
  setNeedsDisplay();
  setNeedsLayout();
  if (!handingOverKeyboard_) showKeyboardFor(*this, false);
  if (delegate) delegate->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  return true;
}

// The range counts UTF-16 units of the text before the change, while the delegate gets the
// replacement as UTF-8. A refusal returns false with text and selection untouched and nothing
// reported.
bool TextField::replace(TextRange range, std::u16string_view replacement) {
  if (const auto delegate = delegate_.lock()) {
    if (!delegate->textFieldShouldChangeCharacters(*this, range, utf8FromUtf16(replacement))
             .value_or(true)) {
      return false;
    }
  }
  text_->replace(range, replacement);
  textDidChangeByUser();
  return true;
}

void TextField::textDidChangeByUser() {
  setNeedsDisplay();
  setNeedsLayout();
  sendActionsForControlEvents(ControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification,
                                           static_cast<const TextField*>(this));
}

// An empty field returns before the delegate is asked, so no change is reported where nothing
// changed. The delegate gets only the clearing question here, not the one about changing
// characters that replace() asks.
void TextField::clearAsUser() {
  if (text_->empty()) return;
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldClear(*this).value_or(true)) return;
  text_->set("");
  textDidChangeByUser();
}

void TextField::insertText(std::string_view text) {
  // Only a lone line feed counts as the return key; "a\nb" goes on as text and is inserted as
  // "ab".
  if (text == "\n") {
    pressReturn();
    return;
  }
  // Any other typed text is one line as pasted text is.
  insertPastedText(text);
}

void TextField::insertPastedText(std::string_view text) {
  const std::string line = withoutLineBreaks(text);
  // Nothing but line breaks inserts nothing, and so leaves a selection alone.
  if (line.empty() && !text.empty()) return;
  // An empty string that was empty from the start does get here, and replaces the selection with
  // nothing.
  replace(text_->selection(), utf16FromUtf8(line));
}

// Without a range to delete, the delegate is not asked and no change is reported.
void TextField::deleteBackward() {
  if (const auto range = text_->backwardDeletionRange()) replace(*range, u"");
}

void TextField::pressReturn() {
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldReturn(*this).value_or(true)) return;
  sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
  const auto& touch = *touches.front();
  // Read before Control::touchesEnded runs, while the touch is still being tracked. Comparing the
  // touch's view leaves out touches that belong to a subview, such as the clear button.
  const bool inside = touch.view().get() == this && isTouchInside();
  Control::touchesEnded(touches, event);
  if (!inside || !isEnabled()) return;
  if (!editing_ && !becomeFirstResponder()) return;
  // Placed after editing has begun, because caretIndexAt picks its area by editing_ and the text
  // may just have been cleared.
  setSelectedRange({caretIndexAt(touch.locationInView(this).x), 0});
}

Size TextField::sizeThatFits(Size size) const {
  return {size.width, font_.lineHeight()};
}

bool TextField::showsClearButton(bool editing) const {
  return !text_->empty() && modeShows(clearButtonMode_, editing);
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
  if (!leftView_) return Rect::zero();
  const Size size = leftView_->frame().size;
  return {{bounds.minX(), bounds.minY() + (bounds.height() - size.height) / 2}, size};
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
  if (!rightView_) return Rect::zero();
  const Size size = rightView_->frame().size;
  return {{bounds.maxX() - size.width, bounds.minY() + (bounds.height() - size.height) / 2}, size};
}

// Sits against the border's inset, or directly left of the right view while that shows. In a
// rounded field 200 wide the button ends at 193; with a right view 30 wide it ends at 170.
Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
  float right = bounds.maxX() - horizontalInset(borderStyle_);
  if (rightView_ && modeShows(rightViewMode_, editing_)) {
    right = rightViewRectForBounds(bounds).minX();
  }
  return {{right - kClearButtonSize.width,
           bounds.minY() + (bounds.height() - kClearButtonSize.height) / 2},
          kClearButtonSize};
}

// The side views lie at the outer edges, so each limit is the inset or the view's inner edge,
// whichever is further in. In a rounded field 200 wide with a left view 30 wide, the text runs
// from 30 to 193, a width of 163.
Rect TextField::contentRect(const Rect& bounds, bool editing) const {
  const float inset = horizontalInset(borderStyle_);
  float left = bounds.minX() + inset;
  float right = bounds.maxX() - inset;
  if (leftView_ && modeShows(leftViewMode_, editing)) {
    left = std::max(left, leftViewRectForBounds(bounds).maxX());
  }
  if (rightView_ && modeShows(rightViewMode_, editing)) {
    right = std::min(right, rightViewRectForBounds(bounds).minX());
  }
  // Replaces the limit outright, since the button's own place already allows for the inset and the
  // right view.
  if (showsClearButton(editing)) right = clearButtonRectForBounds(bounds).minX() - kClearButtonGap;
  return {{left, bounds.minY()}, Size{std::max(0.0f, right - left), bounds.height()}};
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
  return contentRect(bounds, false);
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const {
  return textRectForBounds(bounds);
}

Rect TextField::editingRectForBounds(const Rect& bounds) const {
  return contentRect(bounds, true);
}

// Frames are set even for views that stay hidden. The outcome depends on editing_, the view modes
// and whether there is text, so a change to one of these must ask for layout.
void TextField::layoutSubviews() {
  const Rect b = bounds();
  if (leftView_) {
    leftView_->setFrame(leftViewRectForBounds(b));
    leftView_->setHidden(!modeShows(leftViewMode_, editing_));
  }
  if (rightView_) {
    rightView_->setFrame(rightViewRectForBounds(b));
    rightView_->setHidden(!modeShows(rightViewMode_, editing_));
  }
  if (clearButton_) {
    clearButton_->setFrame(clearButtonRectForBounds(b));
    clearButton_->setHidden(!showsClearButton(editing_));
  }
}

// Measures the first units of the text as they are shown. Secure text must count its bullets just
// as displayedText does, or caret and selection would drift from the drawn text.
float TextField::displayedWidth(std::int32_t units) const {
  const auto prefix =
      std::u16string_view(text_->units()).substr(0, static_cast<std::size_t>(units));
  if (!secure_) return sizeWithFont(utf8FromUtf16(prefix), font_).width;
  std::string bullets;
  for (const char16_t unit : prefix) {
    if (!isLowSurrogate(unit)) bullets += kBullet;
  }
  return sizeWithFont(bullets, font_).width;
}

float TextField::textOriginX(const Rect& area) const {
  const float width = displayedWidth(text_->length());
  float x = area.minX();
  if (alignment_ == TextAlignment::Center) {
    x += (area.width() - width) / 2;
  } else if (alignment_ == TextAlignment::Right) {
    x = area.maxX() - width;
  }
  if (!editing_) return x;
  // Text wider than the area scrolls so that the caret stays in view.
  const TextRange selection = text_->selection();
  const float caret = x + displayedWidth(selection.location + selection.length);
  const float limit = area.maxX() - kCaretWidth;
  // For example, left-aligned text 150 wide in an area from 0 to 100, with the caret at its end,
  // starts at -(50 + kCaretWidth). The caret then stands just inside the right edge and is not
  // clipped.
  if (caret > limit) x -= caret - limit;
  return x;
}

// Measures the prefix up to each character boundary and keeps the nearest; a tie goes to the
// earlier one. With boundaries at 0, 10 and 20, x = 14 gives index 1, as does x = 15. Index 0 is
// the starting answer, so empty text yields 0.
std::int32_t TextField::caretIndexAt(float x) const {
  const Rect area = editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
  const float origin = textOriginX(area);
  std::int32_t best = 0;
  float bestDistance = std::abs(origin - x);
  const std::u16string& units = text_->units();
  for (std::size_t i = 1; i <= units.size(); ++i) {
    if (i < units.size() && isLowSurrogate(units[i])) continue;  // inside a pair
    const auto index = static_cast<std::int32_t>(i);
    const float distance = std::abs(origin + displayedWidth(index) - x);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

void TextField::drawBorder(GraphicsContext& context) const {
  const Rect border = borderRectForBounds(bounds());
  switch (borderStyle_) {
    case TextBorderStyle::None:
      return;
    case TextBorderStyle::Line:
      context.setStrokeColor(Color::black());
      context.setLineWidth(1);
      // A line one point wide is centred on its path, so the half-point inset keeps its whole
      // width inside the bounds.
      context.addRect(border.insetBy(0.5f, 0.5f));
      context.strokePath();
      return;
    case TextBorderStyle::Bezel:
      context.setStrokeColor(Color::white(0.6f));
      context.setLineWidth(1);
      context.addRect(border.insetBy(0.5f, 0.5f));
      context.strokePath();
      // A darker top edge reads as a sunken well.
      context.setFillColor(Color::white(0.35f));
      context.fillRect({border.origin, Size{border.width(), 1}});
      return;
    case TextBorderStyle::RoundedRect: {
      Path outline;
      outline.addRoundedRect(border.insetBy(0.5f, 0.5f), kRoundedRectRadius);
      context.setFillColor(Color::white(1));
      context.addPath(outline);
      context.fillPath();
      context.setStrokeColor(Color::white(0.8f));
      context.setLineWidth(1);
      context.addPath(outline);
      context.strokePath();
      return;
    }
  }
}

// Outside editing, text is drawn cut to its area with an ellipsis. During editing it is drawn
// whole from textOriginX and clipped, since shortened text would no longer match the widths that
// place caret and selection. The placeholder shows whenever the text is empty, also behind the
// caret.
void TextField::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  drawBorder(*context);
  const Rect b = bounds();
  const float lineHeight = font_.lineHeight();
  const float top = b.minY() + (b.height() - lineHeight) / 2;
  if (text_->empty()) {
    const Rect area = placeholderRectForBounds(b);
    drawInRect(*context, placeholder_, {{area.minX(), top}, Size{area.width(), lineHeight}}, font_,
               LineBreakMode::TruncateTail, alignment_, Color::white(0.7f));
  } else if (!editing_) {
    const Rect area = textRectForBounds(b);
    drawInRect(*context, displayedText(), {{area.minX(), top}, Size{area.width(), lineHeight}},
               font_, LineBreakMode::TruncateTail, alignment_, textColor_);
  }
  if (!editing_) return;
  const Rect area = editingRectForBounds(b);
  const float origin = textOriginX(area);
  context->saveGState();
  // Scrolled text can start left of its area; the clip keeps it off the side views and the clear
  // button.
  context->clipToRect({{area.minX(), b.minY()}, Size{area.width(), b.height()}});
  const TextRange selection = text_->selection();
  const float start = origin + displayedWidth(selection.location);
  // Filled before the text is drawn, so the tint lies behind the characters. A selection replaces
  // the caret, which needs a length of zero.
  if (selection.length > 0) {
    const float end = origin + displayedWidth(selection.location + selection.length);
    context->setFillColor(caretColor().withAlpha(0.25f));
    context->fillRect({{start, top}, Size{end - start, lineHeight}});
  }
  if (!text_->empty()) drawAtPoint(*context, displayedText(), {origin, top}, font_, textColor_);
  if (selection.length == 0 && !caretHidden_) {
    context->setFillColor(caretColor());
    context->fillRect({{start, top}, Size{kCaretWidth, lineHeight}});
  }
  context->restoreGState();
}

}  // namespace platform
