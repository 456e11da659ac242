/*
 * Measures, lays out and styles a card of title, detail text and image. The class object resolves
 * fonts, line counts and padding from the row object where it sets them, and from class defaults
 * otherwise; row measurement and the view both go through it. updateViewWithObject stores the
 * object and fills the labels, and layoutSubviews later consults the stored object again for
 * padding, insets and alignment. heightOfString is the measuring step shared by both paths. The
 * disabled state lives in the overlay and the view's traits, which are merged with the object's
 * traits for accessibility.
 */
#include "ui-toolkit/content-views/VELTextContentView.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "loom/LMAttributedLabel.h"
#include "loom/LMAttributedString.h"
#include "loom/LMCore.h"
#include "loom/LMSubtitleCellObject.h"
#include "loom/LMTitleCellObject.h"
#include "platform/core/Format.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/CollectionViewCell.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELContentViewsResources.h"
#include "ui-toolkit/content-views/VELTextContentViewLabel.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

using namespace platform;

namespace {

// Gives null for a null object as well as for one of another type, so callers can pass whatever
// they hold and fall back to class values.
const VELTextContentViewObject* asTextObject(const LMObject* object) {
  return dynamic_cast<const VELTextContentViewObject*>(object);
}

// Shrinking is tried only for a single line whose minimum size is above 0 and below the font's own
// size. actualFontSize is passed on in that case alone, so a caller that starts it at 0 still
// finds 0 when no shrinking was tried.
float plainStringHeight(const std::string& text, const Font& font, std::int32_t lines,
                        LineBreakMode mode, float minimumFontSize, float* actualFontSize,
                        float width, Size* finalSize) {
  if (minimumFontSize > 0 && minimumFontSize < font.pointSize() && lines == 1) {
    const Size size = sizeWithFont(text, font, minimumFontSize, actualFontSize, width, mode);
    if (finalSize) *finalSize = size;
    return size.height;
  }
  // The open height lets the text wrap to its full height first; the line limit is applied
  // afterwards.
  const Size size = sizeWithFont(text, font, Size{width, FLT_MAX}, mode);
  if (finalSize) *finalSize = size;
  // With a line height of 20 and 2 lines, a measured 70 becomes 40 and a measured 15 becomes 20.
  // With 0 lines there is no upper limit and 70 stays 70.
  const float most = lines < 1 ? std::numeric_limits<float>::max() : font.lineHeight() * lines;
  return LMClampFloat(size.height, font.lineHeight(), most);
}

}  // namespace

// Class.

const VELTextContentViewClass& VELTextContentViewClass::shared() {
  // Built on the first call and shared from then on. Its address also serves as an identity:
  // layoutSubviews compares metadata() with it.
  static const VELTextContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> VELTextContentViewClass::makeContentView() const {
  return View::make<VELTextContentView>();
}

EdgeInsets VELTextContentViewClass::padding() const {
  return VELResources::sharedInstance()->cardContentPadding();
}

Font VELTextContentViewClass::textFont() const {
  return VELResources::sharedInstance()->cardTextFont();
}

Font VELTextContentViewClass::detailTextFont() const {
  return VELResources::sharedInstance()->cardDetailTextFont();
}

// Asks for the title base type rather than the text object type, so other titled cell objects can
// be shown too. A null or untitled object has no text.
std::optional<std::string> VELTextContentViewClass::textFromObject(const LMObject* object) const {
  const auto* titled = dynamic_cast<const LMTitleCellObject*>(object);
  return titled ? titled->title() : std::nullopt;
}

std::optional<std::string> VELTextContentViewClass::detailTextFromObject(
    const LMObject* object) const {
  const auto* subtitled = dynamic_cast<const LMSubtitleCellObject*>(object);
  return subtitled ? subtitled->subtitle() : std::nullopt;
}

std::shared_ptr<const Image> VELTextContentViewClass::imageFromObject(
    const LMObject* object) const {
  const auto* titled = dynamic_cast<const LMTitleCellObject*>(object);
  return titled ? titled->image() : nullptr;
}

EdgeInsets VELTextContentViewClass::textInsetsFromObject(const LMObject* object) const {
  const auto image = imageFromObject(object);
  const float imageWidth = image ? image->size().width : 0;
  // An image 40 wide moves the text 50 in, which leaves 10 between them. Without an image the text
  // starts at the padding edge.
  return {0, imageWidth > 0 ? imageWidth + 10 : 0, 0, 0};
}

// A text object answers for itself, including its own fallback to its view class's padding; the
// class value here serves null and other objects.
EdgeInsets VELTextContentViewClass::paddingFromObject(const LMObject* object) const {
  const auto* text = asTextObject(object);
  return text ? text->padding() : padding();
}

Font VELTextContentViewClass::textFontFromObject(const LMObject* object) const {
  const auto* text = asTextObject(object);
  // The optional is tested before it is read, so a text object without a font takes the class font
  // just as a foreign object does.
  return text && text->textFont() ? *text->textFont() : textFont();
}

Font VELTextContentViewClass::detailTextFontFromObject(const LMObject* object) const {
  const auto* text = asTextObject(object);
  return text && text->detailTextFont() ? *text->detailTextFont() : detailTextFont();
}

std::optional<Color> VELTextContentViewClass::textColorFromObject(const LMObject* object) const {
  const auto* text = asTextObject(object);
  return text ? text->textColor() : std::nullopt;
}

std::optional<Color> VELTextContentViewClass::detailTextColorFromObject(
    const LMObject* object) const {
  const auto* text = asTextObject(object);
  return text ? text->detailTextColor() : std::nullopt;
}

std::int32_t VELTextContentViewClass::numberOfTextLinesFromObject(const LMObject* object) const {
  const auto* text = asTextObject(object);
  // The test is against −1 and not against zero, because 0 is a real setting that lifts the line
  // limit.
  return text && text->numberOfTextLines() != -1 ? text->numberOfTextLines() : numberOfTextLines();
}

std::int32_t VELTextContentViewClass::numberOfDetailTextLinesFromObject(
    const LMObject* object) const {
  const auto* text = asTextObject(object);
  if (!text) return numberOfTextLines();
  return text->numberOfDetailTextLines() != -1 ? text->numberOfDetailTextLines()
                                               : numberOfDetailTextLines();
}

std::int32_t VELTextContentViewClass::contentVerticalAlignmentFromObject(
    const LMObject* object) const {
  const auto* text = asTextObject(object);
  // Without a text object the result is 0, which layoutSubviews treats as centred.
  return text ? text->contentVerticalAlignment() : 0;
}

bool VELTextContentViewClass::enabledFromObject(const LMObject* object) const {
  const auto* text = asTextObject(object);
  return text ? text->isEnabled() : true;
}

bool VELTextContentViewClass::shouldLayoutForRTLSettingFromObject(const LMObject* object) const {
  const auto* text = asTextObject(object);
  return text ? text->shouldLayoutForRTL() : true;
}

bool VELTextContentViewClass::shouldTweakBackgroundColor(const Color& color) const {
  // A colour without white components is refused. The tolerance lets an alpha of 0.9995 pass as
  // opaque, while a background already cleared to 0 fails.
  const auto grey = color.whiteComponents();
  return grey && std::fabs(grey->alpha - 1) < 0.001f;
}

// At a width of 320 with 10 of padding on each side, the text part is measured at 300, and a
// result of 40 gives a row of 60. Only the vertical insets are added here: textHeightForObject
// takes off the horizontal ones itself, and doing so twice would narrow the text.
std::optional<float> VELTextContentViewClass::heightForObject(const LMObjectPtr& object,
                                                              float width) const {
  const EdgeInsets padding = paddingFromObject(object.get());
  const EdgeInsets insets = textInsetsFromObject(object.get());
  const float textHeight = textHeightForObject(object.get(), width - padding.left - padding.right);
  return textHeight + padding.top + padding.bottom + insets.top + insets.bottom;
}

float VELTextContentViewClass::textHeightForObject(const LMObject* object, float width) const {
  const EdgeInsets insets = textInsetsFromObject(object);
  const float textWidth = width - insets.left - insets.right;
  // Missing text becomes the empty variant, which heightOfString measures as 0.
  const auto plain = [](const std::optional<std::string>& text) {
    return text ? VELContentString(*text) : VELContentString();
  };
  const float title = heightOfString(plain(textFromObject(object)), textFontFromObject(object),
                                     numberOfTextLinesFromObject(object), textLineBreakMode(),
                                     minimumTextFontSize(), nullptr, textWidth);
  const float detail =
      heightOfString(plain(detailTextFromObject(object)), detailTextFontFromObject(object),
                     numberOfDetailTextLinesFromObject(object), detailTextLineBreakMode(),
                     minimumDetailTextFontSize(), nullptr, textWidth);
  // A title of 20, a detail of 16 and a gap of 4 give 40; an image 50 tall raises that to 50. The
  // gap counts only when both texts have height, the same rule as in layoutSubviews, so a lone
  // title gets no spare space.
  float height = title + detail;
  if (title > 0 && detail > 0) height += verticalDistanceBetweenLabels();
  const auto image = imageFromObject(object);
  if (image && image->size().height > height) height = image->size().height;
  return height;
}

float VELTextContentViewClass::heightOfString(const VELContentString& string, const Font& font,
                                              std::int32_t numberOfLines, LineBreakMode mode,
                                              float minimumFontSize, float* actualFontSize,
                                              float width, Size* finalSize) {
  // Cleared before the early returns, so that empty text reports a zero size and not whatever the
  // caller's variable held.
  if (finalSize) *finalSize = Size{};
  // An attributed string carries its own fonts, so font, mode and minimumFontSize play no part
  // here and actualFontSize is left untouched.
  if (const auto* attributed = std::get_if<AttributedString>(&string)) {
    if (attributed->length() == 0) return 0;
    const Size size = LMAttributedStringSizeForLines(attributed, {width, FLT_MAX}, numberOfLines);
    if (finalSize) *finalSize = size;
    return std::ceil(size.height);
  }
  const auto* plain = std::get_if<std::string>(&string);
  if (!plain || plain->empty()) return 0;
  // Rounded up so that the frame is not shorter than the computed height: 19.2 becomes 20.
  return std::ceil(plainStringHeight(*plain, font, numberOfLines, mode, minimumFontSize,
                                     actualFontSize, width, finalSize));
}

// View.

const VELTextContentViewClass& VELTextContentView::contentClass() const {
  // The cast is unchecked: a subclass that overrides metadata() must return a class object derived
  // from VELTextContentViewClass.
  return static_cast<const VELTextContentViewClass&>(metadata());
}

// Sets up the plain labels from class values alone, as no object is known yet;
// updateViewWithObject puts the object's values over them.
void VELTextContentView::didSetUp() {
  View::didSetUp();
  const auto& cls = contentClass();
  const auto resources = VELResources::sharedInstance();
  const auto makeLabel = [&](const Font& font, const Color& color, std::int32_t lines,
                             LineBreakMode mode) {
    auto label = View::make<VELTextContentViewLabel>();
    label->setFont(font);
    label->setTextColor(color);
    // An opaque background is what shouldTweakBackgroundColor looks for, so a highlight in a
    // collection cell can clear it.
    label->setBackgroundColor(Color::white(1));
    label->setHighlightedTextColor(resources->highlightedTextColor());
    label->setNumberOfLines(lines);
    label->setLineBreakMode(mode);
    return label;
  };
  textFont_ = cls.textFont();
  detailTextFont_ = cls.detailTextFont();
  textLabel_ = makeLabel(textFont_, resources->darkTextColor(), cls.numberOfTextLines(),
                         cls.textLineBreakMode());
  detailTextLabel_ = makeLabel(detailTextFont_, resources->lightTextColor(),
                               cls.numberOfDetailTextLines(), cls.detailTextLineBreakMode());
  imageView_ = View::make<ImageView>();
  imageView_->setContentMode(ViewContentMode::Center);
  // Only the plain labels are added here. The attributed ones join the view when label() first
  // makes them.
  addSubview(textLabel_);
  addSubview(detailTextLabel_);
  addSubview(imageView_);
}

std::shared_ptr<Label> VELTextContentView::label(bool attributed, bool detail) {
  if (!attributed) {
    if (detail) return detailTextLabel_;
    return textLabel_;
  }
  // A reference to the member, so the label made below is kept and later calls return the same one
  // instead of adding another subview.
  auto& slot = detail ? attributedDetailTextLabel_ : attributedTextLabel_;
  if (!slot) {
    slot = View::make<LMAttributedLabel>();
    addSubview(slot);
  }
  return slot;
}

std::shared_ptr<Label> VELTextContentView::textLabel() {
  return label(contentClass().textLabelIsAttributed(), false);
}

std::shared_ptr<Label> VELTextContentView::detailTextLabel() {
  return label(contentClass().detailTextLabelIsAttributed(), true);
}

void VELTextContentView::setLabelText(Label& label, const std::optional<std::string>& text) {
  std::string value = text.value_or("");
  // Calling through the concrete type reaches that label's own setText, which for the plain label
  // also asks this view for layout when the text changes. Missing text is set as an empty string.
  if (auto* own = dynamic_cast<VELTextContentViewLabel*>(&label)) {
    own->setText(std::move(value));
  } else if (auto* attributed = dynamic_cast<LMAttributedLabel*>(&label)) {
    attributed->setText(std::move(value));
  } else {
    label.setText(std::move(value));
  }
}

void VELTextContentView::updateViewWithObject(const LMObjectPtr& object) {
  // Stored before anything else: the accessibility update at the end of this method and every
  // later layout pass read object_.
  object_ = object;
  const auto& cls = contentClass();
  const LMObject* raw = object.get();
  textFont_ = cls.textFontFromObject(raw);
  detailTextFont_ = cls.detailTextFontFromObject(raw);
  const auto title = textLabel();
  const auto detail = detailTextLabel();
  // Setting the font for each object also undoes a reduced size that applyActualFontSize left on
  // the label for an earlier, longer text.
  title->setFont(textFont_);
  detail->setFont(detailTextFont_);
  title->setNumberOfLines(cls.numberOfTextLinesFromObject(raw));
  detail->setNumberOfLines(cls.numberOfDetailTextLinesFromObject(raw));
  if (const auto color = cls.textColorFromObject(raw)) title->setTextColor(*color);
  if (const auto color = cls.detailTextColorFromObject(raw)) detail->setTextColor(*color);
  setLabelText(*title, cls.textFromObject(raw));
  setLabelText(*detail, cls.detailTextFromObject(raw));
  imageView_->setImage(cls.imageFromObject(raw));
  if (const auto* text = asTextObject(raw)) {
    setAccessibilityIdentifier(text->accessibilityIdentifier());
  }
  shouldLayoutForRTL_ = cls.shouldLayoutForRTLSettingFromObject(raw);
  // Comes after object_ is set, because it ends in updateAccessibility, which composes the label
  // and traits from that object.
  updateStyleWithEnabled(cls.enabledFromObject(raw));
  // The plain labels ask for layout only when their text changes. A new image, font, padding or
  // alignment with the same text needs this request.
  setNeedsLayout();
}

// Drops the image and texts and lifts the disabled style, so a recycled view shows none of them
// from its last row. The fonts and object_ stay until updateViewWithObject replaces them.
void VELTextContentView::prepareForReuse() {
  imageView_->setImage(nullptr);
  setLabelText(*textLabel(), std::nullopt);
  setLabelText(*detailTextLabel(), std::nullopt);
  updateStyleWithEnabled(true);
}

// For bounds 320 wide, 10 of padding and an image 40 wide, the content runs from 10 to 310 and the
// text from 60 to 310, a width of 250.
Rect VELTextContentView::boundsForText() const {
  const auto& cls = contentClass();
  const Rect content = bounds().insetBy(cls.paddingFromObject(object_.get()));
  return content.insetBy(cls.textInsetsFromObject(object_.get()));
}

namespace {

// An attributed label with no attributed text gives the empty variant, so it takes no height in
// the layout.
VELContentString labelString(Label& label) {
  if (auto* attributed = dynamic_cast<LMAttributedLabel*>(&label)) {
    if (attributed->attributedText()) return *attributed->attributedText();
    return VELContentString();
  }
  return label.text();
}

}  // namespace

VELContentString VELTextContentView::stringForTextLabel() {
  return labelString(*textLabel());
}

VELContentString VELTextContentView::stringForDetailTextLabel() {
  return labelString(*detailTextLabel());
}

void VELTextContentView::applyActualFontSize(Label& label, const Font& classFont,
                                             float actualSize) {
  // A size of 0 means no shrinking was measured, and the font only ever goes down here. A label at
  // 16 with a measured 12.5 gets the class font at 12.5; with 16 or 0 it keeps its font.
  if (actualSize > 0 && actualSize < label.font().pointSize()) {
    label.setFont(classFont.withSize(actualSize));
  }
}

// Measures what the labels hold now, then places title, detail and image. The image is positioned
// in the padded content, the texts in the narrower rectangle that leaves room for it.
void VELTextContentView::layoutSubviews() {
  View::layoutSubviews();
  const auto& cls = contentClass();
  const Rect content = bounds().insetBy(cls.paddingFromObject(object_.get()));
  const Rect text = boundsForText();
  const auto title = textLabel();
  const auto detail = detailTextLabel();

  // Starts at 0 because heightOfString may leave it unwritten, and applyActualFontSize takes 0 as
  // no change.
  float titleFontSize = 0;
  const float titleHeight = VELTextContentViewClass::heightOfString(
      stringForTextLabel(), title->font(), title->numberOfLines(), cls.textLineBreakMode(),
      cls.minimumTextFontSize(), &titleFontSize, text.size.width);
  // The label must be given the size its text was measured at, or the text would not match the
  // height computed above.
  applyActualFontSize(*title, cls.textFont(), titleFontSize);
  float detailFontSize = 0;
  const float detailHeight = VELTextContentViewClass::heightOfString(
      stringForDetailTextLabel(), detail->font(), detail->numberOfLines(),
      cls.detailTextLineBreakMode(), 0, &detailFontSize, text.size.width);
  applyActualFontSize(*detail, cls.detailTextFont(), detailFontSize);

  // An empty label has height 0 and no gap, so a lone detail text starts exactly where the title
  // would have.
  const float gap = titleHeight > 0 && detailHeight > 0 ? cls.verticalDistanceBetweenLabels() : 0;
  const float total = titleHeight + detailHeight + gap;
  const Size imageSize = imageView_->image() ? imageView_->image()->size() : Size{};
  float titleY = 0;
  float imageY = 0;
  // For a text area from 10 to 90 and a total of 36, bottom puts the title at 54, top at 10 and
  // centre at 32. Any value other than 1 or 2 is centred.
  switch (cls.contentVerticalAlignmentFromObject(object_.get())) {
    case 2:
      titleY = text.maxY() - total;
      imageY = content.maxY() - imageSize.height;
      break;
    case 1:
      titleY = text.origin.y;
      imageY = content.origin.y;
      break;
    default:
      // Rounding the offset up gives whole steps: a total of 37 in a height of 80 leaves 21.5
      // above, which becomes 22.
      titleY = text.origin.y + std::ceil((text.size.height - total) / 2);
      imageY = content.origin.y + LMCenteringOffsetY(content.size, imageSize);
      break;
  }
  title->setFrame({text.origin.x, titleY, text.size.width, titleHeight});
  detail->setFrame({text.origin.x, titleY + titleHeight + gap, text.size.width, detailHeight});
  imageView_->setFrame({content.origin.x, imageY, imageSize.width, imageSize.height});
  // Covers the full bounds, padding included, and follows the view when its size changes after the
  // overlay was made.
  if (overlay_) overlay_->setFrame(bounds());
  // Runs last, once all frames are set. The address comparison limits it to views that use the
  // base class object itself; a subclass with its own metadata is not relaid by this call.
  if (&metadata() == &VELTextContentViewClass::shared()) vel_relayoutSubviewsForRTL(*this);
}

bool VELTextContentView::vel_shouldRelayoutSubviewsForRTL() const {
  // Both must agree: the object's setting can turn mirroring off but cannot force it on.
  return VELRTLLayout::vel_shouldRelayoutSubviewsForRTL() && shouldLayoutForRTL_;
}

// The overlay exists only while the disabled style is applied, so overlay_ doubles as the record
// of that state and repeated calls do not stack overlays.
void VELTextContentView::updateStyleWithEnabled(bool enabled) {
  setUserInteractionEnabled(enabled);
  if (enabled) {
    if (overlay_) overlay_->removeFromSuperview();
    overlay_.reset();
    // Clears this one bit and keeps other traits set through setViewTraits.
    viewTraits_ &= ~std::uint64_t{AccessibilityTraitNotEnabled};
  } else {
    if (!overlay_) {
      overlay_ = View::make<View>(bounds());
      overlay_->setBackgroundColor(disabledOverlayBackgroundColor(*VELResources::sharedInstance()));
      addSubview(overlay_);
    } else {
      // Subviews added since the overlay was made, such as an attributed label, would otherwise
      // lie above it.
      bringSubviewToFront(*overlay_);
    }
    viewTraits_ |= AccessibilityTraitNotEnabled;
  }
  // Must follow the change to viewTraits_, since the published traits are a merged copy and do not
  // update by themselves.
  updateAccessibility();
}

bool VELTextContentView::isInCollectionViewCell() const {
  auto ancestor = superview();
  // Level 0 is the direct superview and is passed over; the two ancestors above it are checked. A
  // cell that holds this view directly is therefore not matched.
  for (int level = 0; ancestor && level < 3; ++level, ancestor = ancestor->superview()) {
    if (level >= 1 && dynamic_cast<CollectionViewCell*>(ancestor.get())) return true;
  }
  return false;
}

void VELTextContentView::tweakBackground(View& view) {
  const auto color = view.backgroundColor();
  if (highlighted_) {
    // A second highlight finds alpha 0, fails the opaque test and so does not list the same view
    // twice.
    if (color && contentClass().shouldTweakBackgroundColor(*color)) {
      view.setBackgroundColor(color->withAlpha(0));
      // Held weakly, so this list does not keep a view alive that goes away during the highlight.
      clearedBackgrounds_.push_back(view.weak_from_this());
    }
    return;
  }
  if (color && contentClass().shouldTweakBackgroundColor(*color)) {
    view.setBackgroundColor(color->withAlpha(1));
  }
}

void VELTextContentView::setHighlighted(bool highlighted) {
  // Recorded before the cell test, so isHighlighted is right outside collection cells too, where
  // backgrounds are left alone.
  highlighted_ = highlighted;
  if (!isInCollectionViewCell()) return;
  tweakBackground(*textLabel());
  tweakBackground(*detailTextLabel());
  tweakBackground(*this);
  if (highlighted) return;
  // Backgrounds this view cleared come back opaque, so that a highlight leaves no trace.
  for (const auto& weak : clearedBackgrounds_) {
    // A cleared background has alpha 0 and cannot pass the opaque test in tweakBackground, so the
    // list is what brings it back. Views that are gone or have no colour are skipped.
    if (const auto view = weak.lock(); view && view->backgroundColor()) {
      view->setBackgroundColor(view->backgroundColor()->withAlpha(1));
    }
  }
  clearedBackgrounds_.clear();
}

// Reads the object and not the labels. A title "Inbox" with the detail "3 new" gives "Inbox, 3
// new"; with one text missing there is no comma, and with both missing the result is none.
std::optional<std::string> VELTextContentView::contentAccessibilityLabel() {
  const auto& cls = contentClass();
  const std::string title = cls.textFromObject(object_.get()).value_or("");
  const std::string detail = cls.detailTextFromObject(object_.get()).value_or("");
  if (!title.empty() && !detail.empty()) return platform::format("%@, %@", title, detail);
  if (!title.empty()) return title;
  if (!detail.empty()) return detail;
  return std::nullopt;
}

std::uint64_t VELTextContentView::contentAccessibilityTraits() const {
  const auto* text = asTextObject(object_.get());
  // The two sets are joined, so an object can add traits but cannot remove one the view has set,
  // such as not enabled.
  return viewTraits_ | (text ? text->accessibilityTraits() : 0);
}

// setViewTraits only stores its value, so a caller that changes traits that way needs this call to
// publish them.
void VELTextContentView::updateAccessibility() {
  setAccessibilityLabel(contentAccessibilityLabel());
  setAccessibilityTraits(contentAccessibilityTraits());
}
