/*
 * Draws styled text with links and inline images, and turns touches on the links into delegate
 * calls or an action sheet. The setters edit the stored text or the link lists and drop the cached
 * layout; the next draw, hit test or accessibility query builds a display string from them and
 * lays it out again. Layout and drawing use coordinates with y pointing up, while touches and
 * accessibility use the view's, with y pointing down, so rectangles are flipped between the two. A
 * touch passes from the touched link to either a selection on lifting or, after a long press, the
 * sheet, which then owns the highlight until it closes.
 */
#include "loom/LMAttributedLabel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "loom/LMAttributedString.h"
#include "loom/LMCore.h"
#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/gfx/Path.h"
#include "platform/text/DataDetector.h"
#include "platform/text/Framesetter.h"
#include "platform/text/RunDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Touch.h"

using namespace platform;

namespace {

// Stands for one image in the display string, so each inserted image makes that string one unit
// longer than the stored text.
constexpr char16_t kObjectReplacementCharacter = u'\uFFFC';

// The box of an inline image in the laid-out text.
class ImageRunDelegate : public RunDelegate {
 public:
  // The base is built before the member, so the box is measured before the image is moved away.
  explicit ImageRunDelegate(LMAttributedLabelImage image)
      : RunDelegate(image.ascent(), image.descent(), image.boxSize().width),
        image_(std::move(image)) {}
  const LMAttributedLabelImage& image() const { return image_; }

 private:
  LMAttributedLabelImage image_;
};

// Ranges are counted in the string's own units and may end at its end: location 3 with length 2
// fits a string of 5, location 4 with length 2 does not.
bool fits(const TextRange& range, const AttributedString& string) {
  return range.location >= 0 && range.length >= 0 && range.max() <= string.length();
}

// Decides whether drawAttributedString drops the last character of a cut line, so it also knows
// the no-break space and the line and paragraph separators.
bool isWhitespaceOrNewline(char16_t character) {
  return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r' ||
         character == u'\u00A0' || character == u'\u2028' || character == u'\u2029';
}

std::string localized(const char* english) {
  return Bundle::main().localizedString(english);
}

}  // namespace

// The instance is built on the first call and shared by all later ones; the language makes that
// first building thread-safe.
const LMAttributedLabelClass& LMAttributedLabelClass::shared() {
  static const LMAttributedLabelClass instance;
  return instance;
}

LMAttributedLabel::LMAttributedLabel() {
  // Views have no tint colour here (LMViewsSupportTintColor): links are blue.
  linkColor_ = Color::rgba(0, 0, 1);
  // Half-transparent grey, painted behind the glyphs of a pressed link by drawHighlight.
  highlightedLinkBackgroundColor_ = Color::white(0.5f, 0.5f);
  // The label acts as a container instead: accessibleElements offers the links and the whole text
  // as elements of their own.
  setIsAccessibilityElement(false);
}

LMAttributedLabel::~LMAttributedLabel() {
  invalidateLongPressTimer();
}

// Text.

void LMAttributedLabel::setText(std::string text) {
  Label::setText(std::move(text));
  // Builds the styled text anew from the label's font, colour and paragraph settings; an empty
  // text gives none. The underline, stroke and kern below must follow, because this call replaces
  // the string they are written to.
  setAttributedText(mutableAttributedStringFromLabel(*this));
  if (!text_) return;
  loom_setUnderlineStyle(*text_, underlineStyle_, underlineStyleModifier_);
  loom_setStrokeWidth(*text_, strokeWidth_);
  loom_setStrokeColor(*text_, strokeColor_);
  loom_setKern(*text_, textKern_);
}

void LMAttributedLabel::setAttributedText(std::optional<AttributedString> text) {
  // Setting an equal text keeps the links, images and layout as they are. Any other text drops
  // them all, so addLink and insertImage belong after the text is set.
  if (text == text_) return;
  text_ = std::move(text);
  detectedLinks_.clear();
  linksHaveBeenDetected_ = false;
  explicitLinks_.clear();
  images_.clear();
  // Runs after the lists are cleared, since it fills the explicit links from the new text.
  takeLinksFromAttributes();
  attributedTextDidChange();
}

void LMAttributedLabel::takeLinksFromAttributes() {
  std::vector<Link> links;
  if (text_) {
    text_->enumerateAttribute(kLinkAttributeName, {0, text_->length()},
                              [&](const AttributeValue* value, TextRange, bool&) {
                                if (!value) return;
                                // The attribute can hold values of several types; just checking
                                // results count as links here, and the others are passed over.
                                if (const auto* link = std::get_if<TextCheckingResult>(value)) {
                                  links.push_back(*link);
                                }
                              });
  }
  explicitLinks_ = std::move(links);
}

// The range counts in the stored text, without images. It is not checked here: displayString
// leaves out a link whose range does not fit.
void LMAttributedLabel::addLink(const Url& url, TextRange range) {
  explicitLinks_.push_back(TextCheckingResult::linkCheckingResult(range, url));
  attributedTextDidChange();
}

// Links found by the detector stay, as they live in a list of their own.
void LMAttributedLabel::removeAllExplicitLinks() {
  explicitLinks_.clear();
  attributedTextDidChange();
}

// The index counts in the stored text without any images, even when several are inserted, because
// addImages works from the back. An index outside the text is moved to the nearest end there.
void LMAttributedLabel::insertImage(std::shared_ptr<const Image> image, std::int32_t index,
                                    EdgeInsets margins, std::int32_t verticalTextAlignment) {
  LMAttributedLabelImage entry;
  entry.index = index;
  entry.image = std::move(image);
  entry.margins = margins;
  entry.verticalTextAlignment = verticalTextAlignment;
  images_.push_back(std::move(entry));
}

// Everything derived from the text is dropped here and rebuilt when next asked for. Pointers from
// textFrame and references from accessibleElements do not outlive this call.
void LMAttributedLabel::attributedTextDidChange() {
  textFrame_.reset();
  accessibleElements_.reset();
  setNeedsDisplay();
}

// Styling over ranges.

void LMAttributedLabel::setTextColor(const Color& color, TextRange range) {
  // Styling goes into the stored text, so it lasts until another text is set; the label's own
  // colour is left alone.
  if (text_) loom_setTextColor(*text_, color, range);
  attributedTextDidChange();
}

void LMAttributedLabel::setFont(const Font& font, TextRange range) {
  if (text_) loom_setFont(*text_, font, range);
  attributedTextDidChange();
}

void LMAttributedLabel::setUnderlineStyle(std::int32_t style, std::int32_t modifier,
                                          TextRange range) {
  if (text_) loom_setUnderlineStyle(*text_, style, modifier, range);
  attributedTextDidChange();
}

void LMAttributedLabel::setStrokeWidth(float width, TextRange range) {
  if (text_) loom_setStrokeWidth(*text_, width, range);
  attributedTextDidChange();
}

void LMAttributedLabel::setStrokeColor(const std::optional<Color>& color, TextRange range) {
  if (text_) loom_setStrokeColor(*text_, color, range);
  attributedTextDidChange();
}

void LMAttributedLabel::setTextKern(float kern, TextRange range) {
  if (text_) loom_setKern(*text_, kern, range);
  attributedTextDidChange();
}

// The label's own properties.

void LMAttributedLabel::applyParagraphStyle() {
  if (!text_) return;
  // Alignment, line breaking and line height are written together over the whole text, so a change
  // to one of them carries the current values of the other two.
  loom_setTextAlignment(*text_,
                        textAlignmentFromLayoutNumber(alignmentFromUITextAlignment(
                            static_cast<std::int32_t>(requestedAlignment_))),
                        lineBreakModeFromUILineBreakMode(lineBreakMode()), lineHeight_);
}

void LMAttributedLabel::setTextAlignment(TextAlignment alignment) {
  requestedAlignment_ = alignment;
  // The base label is given left for justified, while requestedAlignment_ keeps the real wish.
  // Code that needs the true alignment must read that field, as mutableAttributedStringFromLabel
  // does.
  Label::setTextAlignment(alignment == TextAlignment::Justified ? TextAlignment::Left : alignment);
  applyParagraphStyle();
}

void LMAttributedLabel::setLineBreakMode(LineBreakMode mode) {
  Label::setLineBreakMode(mode);
  applyParagraphStyle();
  // The laid-out lines break by the old mode.
  attributedTextDidChange();
}

void LMAttributedLabel::setLineHeight(float height) {
  lineHeight_ = height;
  applyParagraphStyle();
  attributedTextDidChange();
}

void LMAttributedLabel::setTextColor(const Color& color) {
  Label::setTextColor(color);
  // Covers the whole text, so colours set earlier over ranges are overwritten.
  if (text_) loom_setTextColor(*text_, color);
  attributedTextDidChange();
}

void LMAttributedLabel::setFont(const Font& font) {
  Label::setFont(font);
  if (text_) loom_setFont(*text_, font);
  attributedTextDidChange();
}

void LMAttributedLabel::setHighlighted(bool highlighted) {
  if (highlighted == isHighlighted()) return;
  Label::setHighlighted(highlighted);
  attributedTextDidChange();
}

void LMAttributedLabel::setHighlightedTextColor(std::optional<Color> color) {
  if (color == highlightedTextColor()) return;
  Label::setHighlightedTextColor(std::move(color));
  attributedTextDidChange();
}

void LMAttributedLabel::setFrame(const Rect& frame) {
  // A move without a change of size matters too: the layout would survive it, but the
  // accessibility elements hold frames converted out of the label's coordinates.
  if (frame == this->frame()) return;
  View::setFrame(frame);
  attributedTextDidChange();
}

void LMAttributedLabel::setAutoDetectLinks(bool detect) {
  autoDetectLinks_ = detect;
  attributedTextDidChange();
}

namespace {

// Stores the value and answers whether it changed.
template <class T>
bool change(T& stored, T value) {
  // Returning early on an equal value spares the callers a new layout, which setters called
  // repeatedly with the same value would otherwise cause.
  if (stored == value) return false;
  stored = std::move(value);
  return true;
}

}  // namespace

void LMAttributedLabel::setLinkColor(std::optional<Color> color) {
  if (change(linkColor_, std::move(color))) attributedTextDidChange();
}

void LMAttributedLabel::setHighlightedLinkBackgroundColor(std::optional<Color> color) {
  if (change(highlightedLinkBackgroundColor_, std::move(color))) attributedTextDidChange();
}

void LMAttributedLabel::setLinksHaveUnderlines(bool underlines) {
  if (change(linksHaveUnderlines_, underlines)) attributedTextDidChange();
}

void LMAttributedLabel::setAttributesForLinks(TextAttributes attributes) {
  if (change(attributesForLinks_, std::move(attributes))) attributedTextDidChange();
}

void LMAttributedLabel::setAttributesForHighlightedLink(TextAttributes attributes) {
  if (change(attributesForHighlightedLink_, std::move(attributes))) attributedTextDidChange();
}

void LMAttributedLabel::setUnderlineStyle(std::int32_t style) {
  if (!change(underlineStyle_, style)) return;
  // Style and modifier share one attribute, so a change to either writes both again.
  if (text_) loom_setUnderlineStyle(*text_, underlineStyle_, underlineStyleModifier_);
  attributedTextDidChange();
}

void LMAttributedLabel::setUnderlineStyleModifier(std::int32_t modifier) {
  if (!change(underlineStyleModifier_, modifier)) return;
  if (text_) loom_setUnderlineStyle(*text_, underlineStyle_, underlineStyleModifier_);
  attributedTextDidChange();
}

void LMAttributedLabel::setShadowBlur(float blur) {
  if (change(shadowBlur_, blur)) attributedTextDidChange();
}

void LMAttributedLabel::setStrokeWidth(float width) {
  if (!change(strokeWidth_, width)) return;
  if (text_) loom_setStrokeWidth(*text_, strokeWidth_);
  attributedTextDidChange();
}

void LMAttributedLabel::setStrokeColor(std::optional<Color> color) {
  if (!change(strokeColor_, std::move(color))) return;
  if (text_) loom_setStrokeColor(*text_, strokeColor_);
  attributedTextDidChange();
}

void LMAttributedLabel::setTextKern(float kern) {
  if (!change(textKern_, kern)) return;
  if (text_) loom_setKern(*text_, textKern_);
  attributedTextDidChange();
}

// Without a value, drawAttributedString uses the ellipsis character.
void LMAttributedLabel::setTailTruncationString(std::optional<std::string> token) {
  if (change(tailTruncationString_, std::move(token))) attributedTextDidChange();
}

// Class operations.

std::int32_t LMAttributedLabel::alignmentFromUITextAlignment(std::int32_t alignment) {
  switch (alignment) {
    case 0:
      return 0;
    case 1:
      return 2;
    case 2:
      return 1;
    case 3:
      return 3;
    default:
      return 4;
  }
}

// Tail truncation falls to the default and is laid out as word wrap. The text then breaks over its
// lines as usual, and drawAttributedString shortens the last shown line itself.
LineBreakMode LMAttributedLabel::lineBreakModeFromUILineBreakMode(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::CharWrap:
    case LineBreakMode::Clip:
    case LineBreakMode::TruncateHead:
    case LineBreakMode::TruncateMiddle:
      return mode;
    default:
      return LineBreakMode::WordWrap;
  }
}

// Works for any label. For one of this class it also takes the requested alignment and the line
// height, which the base label does not hold; for others the line height is 0.
std::optional<AttributedString> LMAttributedLabel::mutableAttributedStringFromLabel(
    const Label& label) {
  if (label.text().empty()) return std::nullopt;
  AttributedString string(
      label.text(),
      TextAttributes{{std::string(kFontAttributeName), label.font()},
                     {std::string(kForegroundColorAttributeName), label.textColor()}});
  const auto* attributed = dynamic_cast<const LMAttributedLabel*>(&label);
  const TextAlignment alignment =
      attributed ? attributed->requestedAlignment_ : label.textAlignment();
  loom_setTextAlignment(string,
                        textAlignmentFromLayoutNumber(
                            alignmentFromUITextAlignment(static_cast<std::int32_t>(alignment))),
                        lineBreakModeFromUILineBreakMode(label.lineBreakMode()),
                        attributed ? attributed->lineHeight_ : 0);
  return string;
}

// Link detection.

void LMAttributedLabel::detectLinks() {
  // The flag, not the list, tells whether the text was scanned: a text without links leaves the
  // list empty and must not be scanned again on every draw.
  if (!text_ || !autoDetectLinks_ || linksHaveBeenDetected_) return;
  if (!deferLinkDetection_) {
    detectedLinks_ = DataDetector(dataDetectorTypes_).matches(text_->string());
    linksHaveBeenDetected_ = true;
    return;
  }
  // Lets one background scan run at a time. The flag is shared with the block rather than reached
  // through the label, so the block can clear it after the label is gone.
  if (detectingLinks_->exchange(true)) return;
  // The block takes copies of the text and the types and just a weak reference to the label, so it
  // neither reads the label off the main thread nor keeps it alive.
  DispatchQueue::global()->async([detecting = detectingLinks_, plain = text_->string(),
                                  types = dataDetectorTypes_,
                                  weak = std::weak_ptr<View>(weak_from_this())] {
    auto matches = DataDetector(types).matches(plain);
    *detecting = false;
    // The label's fields are touched on the main queue alone. The flag is set before the redraw is
    // asked for, so the detectLinks call in that draw returns at once.
    DispatchQueue::main()->async([weak, matches = std::move(matches)] {
      const auto view = weak.lock();
      if (!view) return;
      auto& label = static_cast<LMAttributedLabel&>(*view);
      label.detectedLinks_ = matches;
      label.linksHaveBeenDetected_ = true;
      label.attributedTextDidChange();
    });
  });
}

// The display string.

std::optional<AttributedString> LMAttributedLabel::displayString() const {
  if (!text_) return std::nullopt;
  AttributedString string = *text_;
  const auto styleLink = [&](const Link& link) {
    const TextRange range = link.range();
    // A late detection may carry ranges of an earlier, longer text.
    if (!fits(range, string)) return;
    if (linkColor_) {
      string.removeAttribute(kForegroundColorAttributeName, range);
      string.addAttribute(kForegroundColorAttributeName, *linkColor_, range);
    }
    string.removeAttribute(kLinkAttributeName, range);
    string.addAttribute(kLinkAttributeName, link, range);
    if (linksHaveUnderlines_) {
      string.addAttribute(kUnderlineStyleAttributeName, kUnderlineStyleSingle, range);
    }
    // The order sets which style wins: these attributes can replace the link colour and the
    // underline above, and those for a pressed link come after and can replace these.
    if (!attributesForLinks_.empty()) string.addAttributes(attributesForLinks_, range);
    if (!attributesForHighlightedLink_.empty() && touchedLink_ && touchedLink_->range() == range) {
      string.addAttributes(attributesForHighlightedLink_, range);
    }
  };
  // Explicit links are styled after detected ones, so where two overlap the explicit link's
  // attributes remain.
  if (autoDetectLinks_) std::for_each(detectedLinks_.begin(), detectedLinks_.end(), styleLink);
  std::for_each(explicitLinks_.begin(), explicitLinks_.end(), styleLink);
  if (!images_.empty()) addImages(string);
  // Done last and over the whole string, so a highlighted label shows its links in the highlight
  // colour as well.
  if (isHighlighted() && highlightedTextColor()) {
    string.removeAttribute(kForegroundColorAttributeName, {0, string.length()});
    string.addAttribute(kForegroundColorAttributeName, *highlightedTextColor(),
                        {0, string.length()});
  }
  return string;
}

void LMAttributedLabel::addImages(AttributedString& string) const {
  auto images = images_;
  // From the highest index down, so that an insertion does not shift the places still to come.
  // With images at 2 and 5, the one at 5 goes in first and 2 still means the same character.
  std::sort(images.begin(), images.end(),
            [](const auto& a, const auto& b) { return a.index > b.index; });
  for (auto image : images) {
    // Past the end (or in an empty text) the image goes last, with the last character's font.
    const std::int32_t index = std::clamp(image.index, 0, string.length());
    // The surrounding font's ascent and descent go into the entry before the run delegate is made,
    // since the delegate takes its measures from the entry when built. In an empty string the
    // entry keeps the values it had.
    if (string.length() > 0) {
      const auto* font = string.attributesAtIndex(std::min(index, string.length() - 1))
                             .get<Font>(kFontAttributeName);
      const FontMetrics metrics = (font ? *font : Font::defaultFont()).metrics();
      image.fontAscent = metrics.ascender;
      image.fontDescent = -metrics.descender;
    }
    const TextAttributes attributes{
        {std::string(kRunDelegateAttributeName),
         std::shared_ptr<const RunDelegate>(std::make_shared<ImageRunDelegate>(image))},
        {std::string(kWritingDirectionAttributeName),
         std::vector<WritingDirection>{WritingDirection::LeftToRightEmbedding}}};
    // The new character carries just these attributes, so it does not take on the link or colour
    // of its neighbours.
    string.insertAttributedString(
        AttributedString(std::u16string(1, kObjectReplacementCharacter), attributes), index);
  }
}

// Layout.

const LMAttributedLabel::TextFrame* LMAttributedLabel::textFrame() {
  const Rect bounds = this->bounds();
  if (textFrame_ && textFrame_->bounds == bounds) return &*textFrame_;
  textFrame_.reset();
  auto display = displayString();
  if (!display) return nullptr;
  const Framesetter framesetter(*display);
  // The display string is kept beside its frame, because drawing needs its length and attributes
  // to shorten the last line.
  textFrame_.emplace(TextFrame{*display, framesetter.createFrame({0, 0}, bounds), bounds});
  return &*textFrame_;
}

// A limit of 0 means no limit: of 5 laid-out lines, a limit of 3 shows 3 and a limit of 0 shows
// all 5.
std::size_t LMAttributedLabel::displayedLineCount(const TextFrame& text) const {
  const std::size_t count = text.frame.lines().size();
  return numberOfLines() > 0 ? std::min<std::size_t>(count, numberOfLines()) : count;
}

std::int32_t LMAttributedLabel::numberOfDisplayedLines() {
  const auto* text = textFrame();
  return text ? static_cast<std::int32_t>(displayedLineCount(*text)) : 0;
}

Size LMAttributedLabel::sizeThatFits(Size size) const {
  if (!text_) return {};
  // Measures the display string, not the stored text, so image boxes and link attributes that
  // change the size are counted.
  const auto display = displayString();
  return LMAttributedStringSizeForLines(display ? &*display : nullptr, size, numberOfLines());
}

Size LMAttributedLabel::intrinsicContentSize() const {
  return sizeThatFits(Label::intrinsicContentSize());
}

// How far the text moves down from the top: 0 for alignment 0, half the spare height for 1, all of
// it otherwise. With bounds 100 high and text 41 high that is 29 for the middle and 59 for the
// bottom. Text taller than the bounds gives a negative offset, which moves it up.
float LMAttributedLabel::verticalOffsetForBounds(const Rect& bounds) const {
  if (verticalTextAlignment_ == 0) return 0;
  const float height = sizeThatFits({bounds.size.width, FLT_MAX}).height;
  if (verticalTextAlignment_ == 1) return std::floor((bounds.size.height - height) / 2);
  return bounds.size.height - height;
}

// Turns the context over so that y points up from the bottom edge: in a label 100 high, y 10 is
// drawn 90 below the top.
AffineTransform LMAttributedLabel::transformForCoreText() const {
  return AffineTransform::translation(0, bounds().size.height).scaledBy(1, -1);
}

// The same turn for rectangles, which also swaps their top and bottom edges: in a label 100 high,
// y 10 with height 20 becomes y 70. Applying it twice gives the first rectangle back.
Rect LMAttributedLabel::flipped(const Rect& rect) const {
  return {rect.origin.x, bounds().size.height - rect.origin.y - rect.size.height, rect.size.width,
          rect.size.height};
}

// Drawing.

void LMAttributedLabel::drawTextInRect(const Rect& rect) {
  Rect textRect = rect;
  // From here on, origin.y carries the vertical offset. The drawing methods subtract it, since
  // moving down means a smaller y in the turned context.
  if (verticalTextAlignment_ != 0) textRect.origin.y = verticalOffsetForBounds(rect);
  // Comes before textFrame, so that links found at once are already in the list when a new display
  // string is built.
  if (autoDetectLinks_) detectLinks();
  // A label with links has to receive touches. Nothing here switches this off again when the links
  // go.
  if (!detectedLinks_.empty() || !explicitLinks_.empty()) setUserInteractionEnabled(true);
  const auto* text = textFrame();
  const auto context = GraphicsContextStack::currentContext();
  if (!text) {
    Label::drawTextInRect(rect);
    return;
  }
  if (!context) return;
  context->saveGState();
  context->concatCTM(transformForCoreText());
  // Images and highlight come before the shadow is set, so just the text casts one, and the glyphs
  // end up on top of the highlight. Restoring the state removes the shadow and the turned axes.
  drawImages(*context, *text, textRect.origin.y);
  drawHighlight(*context, *text, textRect);
  if (shadowColor()) context->setShadow(shadowOffset(), shadowBlur_, shadowColor());
  drawAttributedString(*context, *text, textRect);
  context->restoreGState();
}

void LMAttributedLabel::drawAttributedString(GraphicsContext& context, const TextFrame& text,
                                             const Rect& rect) {
  const auto& lines = text.frame.lines();
  const auto& origins = text.frame.lineOrigins();
  const std::size_t count = displayedLineCount(text);
  for (std::size_t i = 0; i < count; ++i) {
    const Line& line = lines[i];
    const Point position{origins[i].x, origins[i].y - rect.origin.y};
    const TextRange range = line.stringRange();
    // Just the last shown line is shortened, and then just if text remains after it. The length
    // check also guards the reads of the line's last character below.
    const bool truncates = lineBreakMode() == LineBreakMode::TruncateTail && i + 1 == count &&
                           range.max() < text.string.length() && range.length > 0;
    if (!truncates) {
      line.draw(context, position);
      continue;
    }
    // The token takes the style of the line's last character, so it matches the text it follows.
    const TextAttributes& attributes = text.string.attributesAtIndex(range.max() - 1);
    const Line token =
        Line::create(AttributedString(tailTruncationString_.value_or("\u2026"), attributes));
    AttributedString shortened = text.string.attributedSubstringFromRange(range);
    if (isWhitespaceOrNewline(shortened.string().back())) {
      shortened.deleteCharactersInRange({shortened.length() - 1, 1});
    }
    // The token is appended because a short line, such as one ended by a newline, may need no
    // cutting and must still show that text follows. If the result is too wide, truncatedLine cuts
    // it and puts its own token at the end.
    shortened.appendAttributedString(
        AttributedString(tailTruncationString_.value_or("\u2026"), attributes));
    if (const auto truncated =
            Line::create(shortened).truncatedLine(rect.size.width, TruncationType::End, &token)) {
      truncated->draw(context, position);
    } else {
      // Reached when no shortened line could be made; the token alone then stands for the line.
      token.draw(context, position);
    }
  }
}

void LMAttributedLabel::drawImages(GraphicsContext& context, const TextFrame& text,
                                   float verticalOffset) {
  const auto& lines = text.frame.lines();
  const auto& origins = text.frame.lineOrigins();
  for (std::size_t i = 0; i < displayedLineCount(text); ++i) {
    const Line& line = lines[i];
    const TypographicBounds lineBounds = line.typographicBounds();
    for (const auto& run : line.glyphRuns()) {
      // Text runs have no delegate of this type and are skipped, as are images without a picture,
      // whose boxes still take up room.
      const auto delegate = std::dynamic_pointer_cast<const ImageRunDelegate>(run.runDelegate());
      if (!delegate || !delegate->image().image) continue;
      const LMAttributedLabelImage& image = delegate->image();
      const float width = run.typographicBounds().width;
      const float x = line.offsetForStringIndex(run.stringRange().location);
      const float height = image.boxSize().height;
      // The spare height of the line beside the box. With ascent 16, descent 4 and a box 12 high
      // it is 8; for a baseline at y 50 the box then starts at 54 for alignment 0, at 50 for 1 and
      // at 46 for 2.
      const float room = lineBounds.ascent + lineBounds.descent - height;
      float base = origins[i].y - lineBounds.descent;
      switch (image.verticalTextAlignment) {
        case 0:
          base += room;
          break;
        case 1:
          base += room / 2;
          break;
        case 2:
          break;
        default:
          base = 0;
      }
      const EdgeInsets& margins = image.margins;
      // The box includes the margins, so they are taken off its size: a run 30 wide with 5 on each
      // side draws an image 20 wide. The bottom margin is added to y because y points up.
      context.drawImage(
          {origins[i].x + x + margins.left, base + margins.bottom - verticalOffset,
           width - margins.left - margins.right, height - margins.top - margins.bottom},
          *image.image);
    }
  }
}

void LMAttributedLabel::drawHighlight(GraphicsContext& context, const TextFrame& text,
                                      const Rect& rect) {
  // Either the link under the finger or the one whose action sheet is open; without a background
  // colour nothing is painted.
  const auto link = highlightedLink();
  if (!link || !highlightedLinkBackgroundColor_) return;
  const auto& lines = text.frame.lines();
  const auto& origins = text.frame.lineOrigins();
  context.setFillColor(*highlightedLinkBackgroundColor_);
  for (std::size_t i = 0; i < displayedLineCount(text); ++i) {
    if (!lines[i].stringRange().intersects(link->range())) continue;
    // A link that wraps gets one rounded box per shown line, each covering just its part on that
    // line.
    Rect highlight = rectForRange(link->range(), lines[i], origins[i]);
    highlight.origin.y -= rect.origin.y;
    if (highlight.isEmpty()) continue;
    Path path;
    path.addRoundedRect(highlight, 1);
    context.beginPath();
    context.addPath(path);
    context.fillPath();
  }
}

// Joins the rectangles of the runs that touch the range; whole runs are taken, not parts of them.
// The result has y pointing up: with baseline 50, descent 4.4 and ascent 15.2, it starts at 46 and
// is 20 high after rounding. Without a matching run it is empty, which drawHighlight skips.
Rect LMAttributedLabel::rectForRange(TextRange range, const Line& line, Point lineOrigin) const {
  std::optional<Rect> result;
  for (const auto& run : line.glyphRuns()) {
    if (!run.stringRange().intersects(range)) continue;
    const TypographicBounds bounds = run.typographicBounds();
    const Rect runRect{
        std::round(lineOrigin.x + line.offsetForStringIndex(run.stringRange().location)),
        std::round(lineOrigin.y - bounds.descent), std::round(bounds.width),
        std::round(bounds.ascent + bounds.descent)};
    result = result ? result->unionWith(runRect) : runRect;
  }
  return result.value_or(Rect{});
}

// Hit testing.

std::optional<TextCheckingResult> LMAttributedLabel::linkAtPoint(Point point) {
  const Rect bounds = this->bounds();
  // The touch area reaches above and below the label by the margin, so that links on the first and
  // last lines can be hit a little outside it.
  const Rect touchable{bounds.origin.x, bounds.origin.y - kLineTouchMargin, bounds.size.width,
                       bounds.size.height + 2 * kLineTouchMargin};
  if (!touchable.contains(point)) return std::nullopt;
  const auto* text = textFrame();
  if (!text) return std::nullopt;
  const float offset = verticalOffsetForBounds(bounds);
  const auto& lines = text->frame.lines();
  const auto& origins = text->frame.lineOrigins();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TypographicBounds lineBounds = lines[i].typographicBounds();
    // The line box is turned into view coordinates first. The offset is added here, where drawing
    // subtracts it, because y now points down.
    Rect lineRect = flipped({origins[i].x, origins[i].y - lineBounds.descent, lineBounds.width,
                             lineBounds.ascent + lineBounds.descent});
    lineRect = {lineRect.origin.x, lineRect.origin.y - kLineTouchMargin + offset,
                lineRect.size.width, lineRect.size.height + 2 * kLineTouchMargin};
    // The margins make neighbouring lines overlap, so a point may lie in two. The loop goes on to
    // the next line when the first has no link there.
    if (!lineRect.contains(point)) continue;
    std::int32_t index =
        lines[i].stringIndexForPosition({point.x - lineRect.minX(), point.y - lineRect.minY()});
    // Brings the index back from the display string to the stored text, where link ranges count.
    // With one image at 3, display index 5 becomes 4.
    index -= static_cast<std::int32_t>(
        std::count_if(images_.begin(), images_.end(),
                      [index](const auto& image) { return image.index < index; }));
    if (auto link = linkAtIndex(index)) return link;
  }
  return std::nullopt;
}

std::optional<TextCheckingResult> LMAttributedLabel::linkAtIndex(std::int32_t index) {
  const auto holding = [index](const Link& link) { return link.range().contains(index); };
  if (autoDetectLinks_) {
    // With deferred detection the links may arrive after this call, so a first touch can find none
    // of them. Where links overlap, a detected one is answered before an explicit one.
    detectLinks();
    const auto found = std::find_if(detectedLinks_.begin(), detectedLinks_.end(), holding);
    if (found != detectedLinks_.end()) return *found;
  }
  const auto found = std::find_if(explicitLinks_.begin(), explicitLinks_.end(), holding);
  if (found != explicitLinks_.end()) return *found;
  return std::nullopt;
}

// One rectangle for each line the link touches, in view coordinates, so a link broken over two
// lines gives two. The list is empty when there is no text.
std::vector<Rect> LMAttributedLabel::rectsForLink(const Link& link) {
  std::vector<Rect> rects;
  const auto* text = textFrame();
  if (!text) return rects;
  const float offset = verticalOffsetForBounds(bounds());
  const auto& lines = text->frame.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].stringRange().intersects(link.range())) continue;
    Rect rect = flipped(rectForRange(link.range(), lines[i], text->frame.lineOrigins()[i]));
    rect.origin.y += offset;
    rects.push_back(rect);
  }
  return rects;
}

bool LMAttributedLabel::isPointNearLink(Point point, const Link& link) {
  const auto rects = rectsForLink(link);
  return std::any_of(rects.begin(), rects.end(), [point](const Rect& rect) {
    // A negative inset grows the rectangle by the gutter on all four sides, so a finger may drift
    // slightly off the link.
    return rect.insetBy(-kTouchGutter, -kTouchGutter).contains(point);
  });
}

std::optional<TextCheckingResult> LMAttributedLabel::highlightedLink() const {
  // The sheet's link is the fallback, which keeps the highlight on while the sheet is open and no
  // finger is down.
  return touchedLink_ ? touchedLink_ : actionSheetLink_;
}

// Touches.

void LMAttributedLabel::setTouchedLink(std::optional<Link> link) {
  if (link == touchedLink_) return;
  touchedLink_ = std::move(link);
  // Just these attributes change the laid-out string. The background highlight needs no new
  // layout, so for it the touch methods ask for a redraw themselves.
  if (!attributesForHighlightedLink_.empty()) attributedTextDidChange();
}

void LMAttributedLabel::touchesBegan(const TouchSet& touches, const Event& event) {
  const Point point = touches.front()->locationInView(this);
  setTouchedLink(linkAtPoint(point));
  touchPoint_ = point;
  // Remembers the link the touch began on until the touch ends. touchedLink_ may go empty and come
  // back as the finger moves, while this one decides who handles the touch.
  originalLink_ = touchedLink_;
  if (touchedLink_) {
    startLongPressTimer();
  } else {
    // A touch that begins off any link belongs to the base class, and so do its later moves and
    // its end.
    Label::touchesBegan(touches, event);
  }
  setNeedsDisplay();
}

void LMAttributedLabel::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!originalLink_) {
    Label::touchesMoved(touches, event);
    return;
  }
  const Point point = touches.front()->locationInView(this);
  // Compared with the first link alone, so sliding onto another link does not select that one;
  // sliding back lights the first again.
  auto near = isPointNearLink(point, *originalLink_) ? originalLink_ : std::nullopt;
  if (near != touchedLink_) {
    setTouchedLink(std::move(near));
    invalidateLongPressTimer();
    setNeedsDisplay();
  }
  // touchPoint_ moves just when the finger is a full gutter away on either axis, so small steps
  // add up instead of being forgiven one by one. Each such move starts the long press over, if a
  // link is still touched.
  if (std::abs(point.x - touchPoint_.x) >= kTouchGutter ||
      std::abs(point.y - touchPoint_.y) >= kTouchGutter) {
    invalidateLongPressTimer();
    if (touchedLink_) startLongPressTimer();
    touchPoint_ = point;
  }
}

void LMAttributedLabel::touchesEnded(const TouchSet& touches, const Event& event) {
  // Also the way taken after a long press, which has cleared the original link; that is why
  // lifting the finger then selects nothing.
  if (!originalLink_) {
    Label::touchesEnded(touches, event);
    return;
  }
  const auto self = shared_from_this();  // the delegate may let go of the label
  invalidateLongPressTimer();
  const Point point = touches.front()->locationInView(this);
  // A copy, because the field is cleared before the delegate is called. The delegate may then set
  // a new text or drop the links without harming this call.
  const Link link = *originalLink_;
  setTouchedLink(std::nullopt);
  originalLink_.reset();
  if (isPointNearLink(point, link)) {
    if (const auto listener = delegate()) {
      listener->attributedLabelDidSelectTextCheckingResult(*this, link, point);
    }
  }
  setNeedsDisplay();
}

void LMAttributedLabel::touchesCancelled(const TouchSet& touches, const Event& event) {
  // Unlike the other touch methods, this one tells the base class in every case and then clears
  // the link state as well.
  Label::touchesCancelled(touches, event);
  invalidateLongPressTimer();
  setTouchedLink(std::nullopt);
  originalLink_.reset();
  setNeedsDisplay();
}

void LMAttributedLabel::startLongPressTimer() {
  // Stops an earlier timer first, so at most one is pending.
  invalidateLongPressTimer();
  // Fires once and holds the label weakly, so a pending press does not keep it alive. The label
  // must be owned by a shared_ptr, or shared_from_this throws.
  longPressTimer_ =
      Timer::scheduledWeak(kLongPressDuration,
                           std::weak_ptr<LMAttributedLabel>(
                               std::static_pointer_cast<LMAttributedLabel>(shared_from_this())),
                           &LMAttributedLabel::longPressTimerDidFire, false);
}

// May be called with no timer running, as the destructor and the touch methods do.
void LMAttributedLabel::invalidateLongPressTimer() {
  if (longPressTimer_) longPressTimer_->invalidate();
  longPressTimer_.reset();
}

void LMAttributedLabel::longPressTimerDidFire(Timer& /*timer*/) {
  longPressTimer_.reset();
  if (!touchedLink_) return;
  // Keeps the label alive through the delegate call and the showing of the sheet.
  const auto self = std::static_pointer_cast<LMAttributedLabel>(shared_from_this());
  // Set before the touched link is cleared below, so that highlightedLink goes straight from one
  // to the other.
  actionSheetLink_ = touchedLink_;
  const Link link = *touchedLink_;
  auto sheet = actionSheetForResult(link);
  // The sheet takes the touch over: the finger's lifting selects nothing.
  setTouchedLink(std::nullopt);
  originalLink_.reset();
  const auto listener = delegate();
  // Just an explicit false holds the sheet back; no answer, or no delegate, lets it appear. On
  // false the link is released, which also removes the highlight.
  if (listener && listener->attributedLabelShouldPresentActionSheet(
                      *this, *sheet, link, touchPoint_) == std::optional<bool>(false)) {
    actionSheetLink_.reset();
    setNeedsDisplay();
    return;
  }
  actionSheet_ = sheet;
  if (LMDeviceIsPad()) {
    // A square of 44 centred on the finger: a touch at (100, 60) gives the origin (78, 38).
    sheet->showFromRect({touchPoint_.x - 22, touchPoint_.y - 22, 44, 44}, self, true);
  } else {
    sheet->showInView(self, true);
  }
  setNeedsDisplay();
}

// Action sheets.

std::shared_ptr<ActionSheet> LMAttributedLabel::actionSheetForResult(const Link& result) {
  std::optional<std::string> title;
  std::vector<const char*> buttons;
  switch (result.resultType()) {
    case TextCheckingType::Link:
      if (result.url() && result.url()->scheme() == "mailto") {
        title = result.url()->resourceSpecifier();
        buttons = {"Open in Mail", "Copy Email Address"};
      } else {
        title = result.url() ? result.url()->absoluteString() : std::string();
        buttons = {"Open in Safari", "Copy URL"};
      }
      break;
    case TextCheckingType::PhoneNumber:
      title = result.phoneNumber();
      buttons = {"Call", "Copy Phone Number"};
      break;
    case TextCheckingType::Address:
      title = textOfRange(result.range());
      buttons = {"Open in Maps", "Copy Address"};
      break;
    default:
      buttons = {"Copy"};
  }
  const auto self = std::static_pointer_cast<LMAttributedLabel>(shared_from_this());
  // The sheet refers to the label weakly, while the label holds the sheet, so the two do not keep
  // each other alive.
  auto sheet = ActionSheet::create(title, std::weak_ptr<ActionSheetDelegate>(
                                              std::static_pointer_cast<ActionSheetDelegate>(self)));
  for (const char* button : buttons) sheet->addButtonWithTitle(localized(button));
  // Added last, so its index follows the others and matches no branch of the click handler. With
  // two buttons before it, that index is 2.
  if (!LMDeviceIsPad()) sheet->setCancelButtonIndex(sheet->addButtonWithTitle(localized("Cancel")));
  return sheet;
}

std::string LMAttributedLabel::textOfRange(TextRange range) const {
  // Gives an empty string for a range that no longer fits, which can happen when detected links
  // belong to an earlier text.
  if (!text_ || !fits(range, *text_)) return {};
  return text_->attributedSubstringFromRange(range).utf8String();
}

void LMAttributedLabel::actionSheetClickedButtonAtIndex(ActionSheet& /*sheet*/,
                                                        std::int32_t index) {
  if (actionSheetLink_) {
    // A reference into the field that actionSheetCancel empties, so the clean-up has to stay at
    // the very end.
    const Link& link = *actionSheetLink_;
    const auto pasteboard = Pasteboard::general();
    switch (link.resultType()) {
      case TextCheckingType::Link:
        if (!link.url()) break;
        if (index == 0) {
          Application::shared()->openURL(link.url()->absoluteString());
        } else if (index == 1) {
          pasteboard->setString(link.url()->scheme() == "mailto" ? link.url()->resourceSpecifier()
                                                                 : link.url()->absoluteString());
        }
        break;
      case TextCheckingType::PhoneNumber:
        if (index == 0) {
          // Spaces would make no URL of it.
          Application::shared()->openURL("tel:" + Url::percentEncode(link.phoneNumber(), "+-.()"));
        } else if (index == 1) {
          pasteboard->setString(link.phoneNumber());
        }
        break;
      case TextCheckingType::Address: {
        const std::string address = textOfRange(link.range());
        if (index == 0) {
          Application::shared()->openURL(std::string(kMapSearchEndpoint) +
                                         "?q=" + Url::percentEncode(address));
        } else if (index == 1) {
          pasteboard->setString(address);
        }
        break;
      }
      default:
        // Results of other types offer just copying, so the first button copies here instead of
        // opening.
        if (index == 0) pasteboard->setString(textOfRange(link.range()));
    }
  }
  actionSheetCancel(*actionSheet_);
}

void LMAttributedLabel::willMoveToWindow(const std::shared_ptr<Window>& newWindow) {
  Label::willMoveToWindow(newWindow);
  if (newWindow || !actionSheet_) return;
  // A local owner is needed: the dismissal may reach the label as delegate, and the clean-up
  // empties the field while the sheet is still in use.
  const auto sheet = actionSheet_;
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  // Clears the state whether or not the dismissal has already done so; a second clearing changes
  // nothing.
  actionSheetCancel(*sheet);
}

// The shared end of every way a sheet closes. Letting go of its link removes the highlight, hence
// the redraw.
void LMAttributedLabel::actionSheetCancel(ActionSheet& /*sheet*/) {
  actionSheetLink_.reset();
  actionSheet_.reset();
  setNeedsDisplay();
}

// Accessibility.

const std::vector<std::shared_ptr<LMAttributedLabelAccessibilityElement>>&
LMAttributedLabel::accessibleElements() {
  // Built once and kept until the text, the links or the frame change, so indexes and element
  // pointers stay stable between queries.
  if (accessibleElements_) return *accessibleElements_;
  std::vector<std::shared_ptr<LMAttributedLabelAccessibilityElement>> elements;
  const auto container = weak_from_this();
  std::vector<Link> links;
  if (autoDetectLinks_) links = detectedLinks_;
  links.insert(links.end(), explicitLinks_.begin(), explicitLinks_.end());
  for (const auto& link : links) {
    // A link over two lines gives two elements with the same label, each with the frame of its own
    // part.
    for (const Rect& rect : rectsForLink(link)) {
      auto element = std::make_shared<LMAttributedLabelAccessibilityElement>();
      element->container = container;
      element->setAccessibilityLabel(textOfRange(link.range()));
      element->setAccessibilityTraits(AccessibilityTraitLink);
      element->frame = convertRectToView(rect, nullptr);
      elements.push_back(std::move(element));
    }
  }
  // The whole text comes last, after all links, and is there even without text, so the list is
  // never empty.
  auto whole = std::make_shared<LMAttributedLabelAccessibilityElement>();
  whole->container = container;
  whole->setAccessibilityLabel(text_ ? text_->utf8String() : std::string());
  whole->frame = convertRectToView(bounds(), nullptr);
  elements.push_back(std::move(whole));
  accessibleElements_ = std::move(elements);
  return *accessibleElements_;
}

std::int32_t LMAttributedLabel::accessibilityElementCount() {
  return static_cast<std::int32_t>(accessibleElements().size());
}

std::shared_ptr<LMAttributedLabelAccessibilityElement>
LMAttributedLabel::accessibilityElementAtIndex(std::int32_t index) {
  const auto& elements = accessibleElements();
  // An index outside the list, negative ones included, gives null.
  if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) return nullptr;
  return elements[index];
}

std::int32_t LMAttributedLabel::indexOfAccessibilityElement(
    const LMAttributedLabelAccessibilityElement& element) {
  const auto& elements = accessibleElements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Compared by identity: an element kept from before a change is not found in the rebuilt list,
    // even with the same label and frame.
    if (elements[i].get() == &element) return static_cast<std::int32_t>(i);
  }
  return kNotFound;
}
