/*
 * Multi-line editable text inside a scroll view. Typing, pasting and deleting pass through
 * replace, which asks the delegate, edits text_, measures and redraws, scrolls to the caret and
 * then reports; the setters skip the delegate. No layout is cached: layOut rebuilds it from the
 * text, font, insets and width for measuring, drawing, hit testing and caret moves, which agree
 * because they use the same width. Indexes are UTF-16 units, and points are in content coordinates
 * with y down. didSetUp creates content_, which the setters that redraw use unchecked, so set-up
 * comes first.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "internal/TextEditing.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Frame.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextAttributes.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Touch.h"

namespace platform {

namespace {

class TextContentViewClass : public ViewClass {
 public:
  static const TextContentViewClass& shared() {
    static const TextContentViewClass metadata;
    return metadata;
  }
  std::string_view name() const override { return "TextContentView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

}  // namespace

// The text's canvas: spans the content, so the text draws in content coordinates and scrolling
// moves it without a redraw. Touches fall through to the text view.
class TextView::ContentView : public View {
 public:
  const ViewClass& metadata() const override { return TextContentViewClass::shared(); }
  // Holds no text of its own: it draws through the text view above it, and draws nothing under any
  // other superview.
  void drawRect(const Rect& /*rect*/) override {
    if (const auto owner = std::dynamic_pointer_cast<TextView>(superview())) {
      owner->drawContent(bounds());
    }
  }
};

// Lines of one height from origin down; a text ending in a line break has an empty last line
// for the caret after it.
struct TextView::Layout {
  Point origin;
  float width = 0;
  float lineHeight = 0;
  // Empty when the text is empty, so check it before using lines or lineOrigin.
  std::optional<Frame> frame;
  bool endsWithEmptyLine = false;

  // At least 1, so an empty text still has a line for its caret. For "a\n" the frame's one line
  // and the empty one after it make 2.
  std::size_t lineCount() const {
    const std::size_t laidOut = frame ? frame->lines().size() : 0;
    return std::max<std::size_t>(1, laidOut + (endsWithEmptyLine ? 1 : 0));
  }
  float height() const { return static_cast<float>(lineCount()) * lineHeight; }
  float lineTop(std::size_t line) const { return origin.y + static_cast<float>(line) * lineHeight; }
  // Where a line's origin (the left end of its baseline) stands, y down.
  Point lineOrigin(std::size_t line) const {
    const Point origin = frame->lineOrigins()[line];
    // The frame measures y upwards from its bottom, so it is flipped here: with a top of 8, a
    // frame height of 40 and a line origin at 25, the baseline stands at 8 + 40 - 25 = 23.
    return {this->origin.x + origin.x, this->origin.y + frame->rect().height() - origin.y};
  }
};

const TextViewClass& TextViewClass::shared() {
  static const TextViewClass metadata;
  return metadata;
}

TextView::TextView() : text_(std::make_unique<EditableText>()) {}

TextView::~TextView() = default;

void TextView::didSetUp() {
  ScrollView::didSetUp();
  content_ = View::make<ContentView>();
  // The touched view must be the text view itself, since ownsTouches compares against it.
  content_->setUserInteractionEnabled(false);
  addSubview(content_);
  textDidChange();
}

std::string TextView::text() const {
  return text_->utf8();
}

std::u16string_view TextView::textUnits() const {
  return text_->units();
}

bool TextView::hasText() const {
  return !text_->empty();
}

void TextView::setText(std::string_view text) {
  text_->set(text);
  textDidChange();
}

// A font changes the line height and the wrapping, so the content is measured again, whereas
// colour and alignment below need only a redraw.
void TextView::setFont(const Font& font) {
  font_ = font;
  textDidChange();
}

void TextView::setTextColor(const Color& color) {
  textColor_ = color;
  content_->setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  content_->setNeedsDisplay();
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
  inset_ = inset;
  textDidChange();
}

void TextView::setEditable(bool editable) {
  editable_ = editable;
  // The delegate may refuse to end editing; insertText and deleteBackward therefore test editable_
  // themselves.
  if (!editable && isFirstResponder()) resignFirstResponder();
}

TextRange TextView::selectedRange() const {
  return text_->selection();
}

void TextView::setSelectedRange(TextRange range) {
  text_->select(range);
  content_->setNeedsDisplay();
  // Outside editing, a selection set by code leaves the scroll position alone.
  if (isFirstResponder()) scrollCaretToVisible();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
  // The scroll view gets its copy first, because the move on the next line empties the parameter.
  ScrollView::setDelegate(delegate);
  delegate_ = std::move(delegate);
}

bool TextView::becomeFirstResponder() {
  // Already editing counts as success, without asking or telling the delegate a second time.
  if (isFirstResponder()) return true;
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textViewShouldBeginEditing(*this).value_or(true)) return false;
  // The keyboard and the delegate's news wait until the base class has accepted, so a refusal at
  // either step leaves nothing to undo.
  if (!ScrollView::becomeFirstResponder()) return false;
  content_->setNeedsDisplay();
  showKeyboardFor(*this, true);
  if (delegate) delegate->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return ScrollView::resignFirstResponder();
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textViewShouldEndEditing(*this).value_or(true)) return false;
  if (!ScrollView::resignFirstResponder()) return false;
  content_->setNeedsDisplay();
  showKeyboardFor(*this, false);
  if (delegate) delegate->textViewDidEndEditing(*this);
  return true;
}

// The one path for the user's edits. The delegate is asked while the old text is still in place,
// and a refusal returns false with nothing changed. The range is in UTF-16 units, the replacement
// is handed over in UTF-8.
bool TextView::replace(TextRange range, std::u16string_view replacement) {
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->textViewShouldChangeText(*this, range, utf8FromUtf16(replacement))
                       .value_or(true)) {
    return false;
  }
  text_->replace(range, replacement);
  textDidChange();
  scrollCaretToVisible();
  if (delegate) delegate->textViewDidChange(*this);
  return true;
}

void TextView::insertText(std::string_view text) {
  if (editable_) replace(text_->selection(), utf16FromUtf8(text));
}

// A lone "\n" is ordinary text here, so this replaces the inherited version, which would drop it.
void TextView::insertPastedText(std::string_view text) {
  insertText(text);
}

void TextView::deleteBackward() {
  if (!editable_) return;
  // With nothing to delete there is no range, and the delegate is not asked.
  if (const auto range = text_->backwardDeletionRange()) replace(*range, u"");
}

// True for touches that land directly on an editable text view. All four touch handlers use this
// test, so the scroll view is not handed just one part of such a touch. The set must not be empty.
bool TextView::ownsTouches(const TouchSet& touches) const {
  return editable_ && touches.front()->view().get() == this;
}

void TextView::touchesBegan(const TouchSet& touches, const Event& event) {
  if (!ownsTouches(touches)) ScrollView::touchesBegan(touches, event);
}

void TextView::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!ownsTouches(touches)) ScrollView::touchesMoved(touches, event);
}

void TextView::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (!ownsTouches(touches)) ScrollView::touchesCancelled(touches, event);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!ownsTouches(touches)) {
    ScrollView::touchesEnded(touches, event);
    return;
  }
  const Point location = touches.front()->locationInView(this);
  // Lifting the finger outside the view neither starts editing nor moves the caret.
  if (!pointInside(location)) return;
  if (!isFirstResponder() && !becomeFirstResponder()) return;
  setSelectedRange({indexAt(layOut(bounds().width()), location), 0});
}

float TextView::horizontalPadding() const {
  return inset_.left + inset_.right + 2 * kLinePadding;
}

TextView::Layout TextView::layOut(float width) const {
  Layout layout;
  layout.origin = {inset_.left + kLinePadding, inset_.top};
  // A view narrower than its padding gets a width of 0, not a negative one.
  layout.width = std::max(0.0f, width - horizontalPadding());
  layout.lineHeight = font_.lineHeight();
  // Leaves the frame empty, and keeps back() below from being called on an empty text.
  if (text_->empty()) return layout;
  ParagraphStyle style;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::WordWrap;
  // Every line as tall as the font's, whatever stands in for missing characters.
  style.minimumLineHeight = style.maximumLineHeight = layout.lineHeight;
  const AttributedString string(
      text_->units(), TextAttributes{{std::string(kFontAttributeName), font_},
                                     {std::string(kParagraphStyleAttributeName), style},
                                     {std::string(kForegroundColorAttributeName), textColor_}});
  const Framesetter framesetter(string);
  // The height is unbounded so that every line is laid out, however far the text runs past the
  // visible part.
  const Size size = framesetter.suggestFrameSize({0, 0}, {layout.width, FLT_MAX});
  layout.frame = framesetter.createFrame({0, 0}, {0, 0, layout.width, size.height});
  layout.endsWithEmptyLine = text_->units().back() == u'\n';
  return layout;
}

Rect TextView::caretRect(const Layout& layout, std::int32_t index) const {
  const std::size_t count = layout.frame ? layout.frame->lines().size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Line& line = layout.frame->lines()[i];
    const TextRange range = line.stringRange();
    const bool last = i + 1 == count && !layout.endsWithEmptyLine;
    if (index < range.max() || (last && index == range.max())) {
      const float x = layout.lineOrigin(i).x + line.offsetForStringIndex(index);
      return {x, layout.lineTop(i), kCaretWidth, layout.lineHeight};
    }
  }
  // The empty line at the end.
  float x = layout.origin.x;
  if (alignment_ == TextAlignment::Center) x += layout.width / 2;
  // Steps back by the caret's own width to keep it inside the right edge.
  if (alignment_ == TextAlignment::Right) x += layout.width - kCaretWidth;
  return {x, layout.lineTop(layout.lineCount() - 1), kCaretWidth, layout.lineHeight};
}

std::int32_t TextView::indexAt(const Layout& layout, Point point) const {
  if (!layout.frame) return 0;
  const auto line = static_cast<std::size_t>(
      std::max(0.0f, std::floor((point.y - layout.origin.y) / layout.lineHeight)));
  const auto& lines = layout.frame->lines();
  // Below the laid-out lines the caret goes to the end of the text, past a final line break if
  // there is one.
  if (line >= lines.size())
    return layout.endsWithEmptyLine ? text_->length() : lines.back().stringRange().max();
  return lines[line].stringIndexForPosition({point.x - layout.lineOrigin(line).x, 0});
}

std::int32_t TextView::caretIndexAfter(TextLineMovement movement, std::int32_t index) const {
  const Layout layout = layOut(bounds().width());
  const Rect caret = caretRect(layout, index);
  const float middle = caret.midY();
  switch (movement) {
    case TextLineMovement::Up:
      if (caret.minY() <= layout.origin.y) return 0;
      // Aims at the middle of the neighbouring line, away from the borders where rounding could
      // pick the wrong one. The x is the present caret's, so a column lost on a short line is not
      // regained.
      return indexAt(layout, {caret.minX(), middle - layout.lineHeight});
    case TextLineMovement::Down:
      if (caret.maxY() >= layout.origin.y + layout.height()) return text_->length();
      return indexAt(layout, {caret.minX(), middle + layout.lineHeight});
    case TextLineMovement::LineStart:
      // An x far to the left of any line picks the line's first index.
      return indexAt(layout, {-FLT_MAX / 2, middle});
    case TextLineMovement::LineEnd:
      break;
  }
  const auto line = static_cast<std::size_t>(
      std::max(0.0f, std::floor((middle - layout.origin.y) / layout.lineHeight)));
  if (!layout.frame || line >= layout.frame->lines().size()) return text_->length();
  // Before the break or the space that ends a line, so the caret stays on it.
  const TextRange range = layout.frame->lines()[line].stringRange();
  std::int32_t end = range.max();
  // For "hello world" wrapped after the space, the first line spans 0 to 6 and its end becomes 5;
  // the last line keeps 11. A trailing space on the last line is not skipped, as nothing wraps
  // there.
  const bool wraps = end < text_->length() || text_->units().back() == u'\n';
  if (wraps && end > range.location) {
    const char16_t last = text_->units()[static_cast<std::size_t>(end - 1)];
    if (last == u'\n' || last == u' ') --end;
  }
  return end;
}

Size TextView::sizeThatFits(Size size) const {
  // The width is taken as given and the height passed in is ignored. Three lines of 20.5 with
  // insets of 8 above and below give 77.5, rounded up to 78.
  return {size.width, std::ceil(layOut(size.width).height() + inset_.top + inset_.bottom)};
}

void TextView::textDidChange() {
  const float width = bounds().width();
  const Size size = sizeThatFits({width, 0});
  setContentSize(size);
  const Rect frame{{0, 0}, size};
  if (content_->frame() != frame) content_->setFrame(frame);
  // Needed even when the size is unchanged, as different text can fill the same frame.
  content_->setNeedsDisplay();
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // A new width wraps the lines anew. textDidChange gives the content the same width, so the next
  // pass finds nothing to do.
  if (content_->frame().width() != bounds().width()) textDidChange();
}

void TextView::scrollCaretToVisible() {
  const TextRange selection = text_->selection();
  // Follows the end of the selection, which is the caret itself when the length is 0.
  const Rect caret = caretRect(layOut(bounds().width()), selection.max());
  // The inset above and below the line comes into view with it.
  scrollRectToVisible({{caret.minX(), caret.minY() - inset_.top},
                       Size{caret.width(), caret.height() + inset_.top + inset_.bottom}},
                      false);
}

void TextView::setCaretHidden(bool hidden) {
  if (std::exchange(caretHidden_, hidden) != hidden) content_->setNeedsDisplay();
}

void TextView::drawContent(const Rect& /*area*/) const {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  const Layout layout = layOut(bounds().width());
  const TextRange selection = text_->selection();
  const bool editing = isFirstResponder();
  // The highlight is painted first so that the text stands on top of it.
  if (editing && selection.length > 0 && layout.frame) {
    context->setFillColor(caretColor().withAlpha(0.25f));
    const auto& lines = layout.frame->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const TextRange range = lines[i].stringRange();
      const std::int32_t start = std::max(selection.location, range.location);
      const std::int32_t end = std::min(selection.max(), range.max());
      if (start >= end) continue;
      const float x = layout.lineOrigin(i).x;
      const float from = x + lines[i].offsetForStringIndex(start);
      const float to = x + lines[i].offsetForStringIndex(end);
      context->fillRect({from, layout.lineTop(i), to - from, layout.lineHeight});
    }
  }
  if (layout.frame) {
    const auto& lines = layout.frame->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Point origin = layout.lineOrigin(i);
      context->saveGState();
      context->translateCTM(origin.x, origin.y);
      // Lines draw with y up, so each is flipped about its own baseline; restoring the state keeps
      // the flips from adding up.
      context->scaleCTM(1, -1);
      lines[i].draw(*context, {0, 0});
      context->restoreGState();
    }
  }
  // Hiding the caret leaves a selection's highlight in place, since only this step looks at
  // caretHidden_.
  if (editing && selection.length == 0 && !caretHidden_) {
    context->setFillColor(caretColor());
    context->fillRect(caretRect(layout, selection.location));
  }
}

}  // namespace platform
