/*
 * Measures, builds and lays out the error row: image, title and detail in a column, with a divider
 * and button beneath. The class object computes the height from the object alone, before a view
 * need exist, while layoutSubviews places the real subviews by repeating the same sums. The two
 * must change together, or the row will be too tall or cut its button off. updateViewWithObject
 * stores the object and its handler, which the layout and didTapButton then read.
 */
#include "ui-toolkit/content-views/VELErrorContentView.h"

#include <cfloat>
#include <cmath>

#include "platform/text/StringDrawing.h"
#include "platform/ui/Control.h"
#include "ui-toolkit/common/VELResources.h"

using namespace platform;

namespace {

// These margins are used by both heightForObject and layoutSubviews. The bottom margin follows the
// last text, and the image gap follows the image even when there is no text.
constexpr float kTopMargin = 25;
constexpr float kImageGap = 15;
constexpr float kTitleDetailGap = 5;
constexpr float kBottomMargin = 25;

// Height of the text wrapped to the width, with no limit on the number of lines. It is rounded up
// so that a fractional height does not clip the last line.
float measuredHeight(const std::string& text, const Font& font, float width) {
  TextAttributes attributes;
  attributes.set(kFontAttributeName, font);
  return std::ceil(boundingRectWithSize(text, {width, FLT_MAX},
                                        StringDrawingOptions::UsesLineFragmentOrigin, attributes)
                       .size.height);
}

// Gives null for a null object or one of another kind, which the callers treat as a row with no
// error content.
const VELErrorContentViewObject* asErrorObject(const LMObject* object) {
  return dynamic_cast<const VELErrorContentViewObject*>(object);
}

}  // namespace

const VELErrorContentViewClass& VELErrorContentViewClass::shared() {
  static const VELErrorContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> VELErrorContentViewClass::makeContentView() const {
  return View::make<VELErrorContentView>();
}

// Virtual, so a subclass that changes the font also changes the measured height.
Font VELErrorContentViewClass::textFont() const {
  return VELResources::sharedInstance()->boldTextFontWithSize(14);
}

Font VELErrorContentViewClass::detailTextFont() const {
  return VELResources::sharedInstance()->textFontWithSize(14);
}

std::optional<std::string> VELErrorContentViewClass::textFromObject(const LMObject* object) const {
  const auto* error = asErrorObject(object);
  return error ? error->title() : std::nullopt;
}

std::optional<std::string> VELErrorContentViewClass::detailTextFromObject(
    const LMObject* object) const {
  const auto* error = asErrorObject(object);
  return error ? error->detailText() : std::nullopt;
}

// Adds up the same pieces that layoutSubviews stacks. With an image 40 high, a title and a detail
// of 17 each and a button: 40 + 15 = 55, plus 17 + 5 is 77, plus 17 + 25 is 119, plus the top
// margin 25 is 144, plus 60 + 1 is 205. A button with nothing above it gives just 60, and an
// object with no content gives 0.
std::optional<float> VELErrorContentViewClass::heightForObject(const LMObjectPtr& object,
                                                               float width) const {
  const EdgeInsets padding = paddingFromObject(object.get());
  const EdgeInsets insets = textInsetsFromObject(object.get());
  // Text wraps in what is left after padding and insets. This has to agree with the width of
  // boundsForText, or the lines could break differently in the layout.
  const float textWidth = width - padding.left - padding.right - insets.left - insets.right;
  const auto* error = asErrorObject(object.get());
  const std::string title = textFromObject(object.get()).value_or("");
  const std::string detail = detailTextFromObject(object.get()).value_or("");
  float height = 0;
  if (error && error->errorImage()) height = error->errorImage()->size().height + kImageGap;
  // A missing title and an empty one count alike, as both take no space. The title brings the
  // bottom margin itself when no detail follows.
  if (!title.empty()) {
    height += measuredHeight(title, textFont(), textWidth) +
              (detail.empty() ? kBottomMargin : kTitleDetailGap);
  }
  if (!detail.empty())
    height += measuredHeight(detail, detailTextFont(), textWidth) + kBottomMargin;
  // Noted before the top margin and button are added, because the margin and the 1 point divider
  // apply only when something stands above the button.
  const bool anythingAbove = height > 0;
  if (anythingAbove) height += kTopMargin;
  if (error && error->wantsButton()) height += kButtonHeight + (anythingAbove ? 1 : 0);
  return height;
}

// Builds the button and divider once, after the base class has made the labels. Their titles,
// visibility and frames are left to the update and layout steps.
void VELErrorContentView::didSetUp() {
  VELTextContentView::didSetUp();
  const auto resources = VELResources::sharedInstance();
  textLabel()->setTextAlignment(TextAlignment::Center);
  detailTextLabel()->setTextAlignment(TextAlignment::Center);

  actionButton_ = Button::make(ButtonType::Custom);
  actionButton_->setTitleColor(resources->actionColor(), ControlStateNormal);
  actionButton_->setTitleColor(resources->darkTextColor(), ControlStateHighlighted);
  // The highlighted background is requested for the same height that the layout gives the button.
  actionButton_->setBackgroundImage(
      resources->highlightedBackgroundForHeight(VELErrorContentViewClass::kButtonHeight),
      ControlStateHighlighted);
  actionButton_->setBackgroundColor(Color::white(1));
  actionButton_->titleLabel()->setFont(resources->lightTextFontWithSize(18));
  actionButton_->setContentVerticalAlignment(ControlContentVerticalAlignment::Center);
  // The button belongs to the view and keeps its handler, so a strong reference here would form a
  // cycle and keep both alive. weak_from_this needs a view that a shared_ptr already owns, which
  // rules out doing this in a constructor.
  std::weak_ptr<View> weakSelf = weak_from_this();
  actionButton_->addHandler(
      [weakSelf](Control&) {
        if (const auto self = std::static_pointer_cast<VELErrorContentView>(weakSelf.lock())) {
          self->didTapButton();
        }
      },
      ControlEventTouchUpInside);

  divider_ = View::make<View>();
  divider_->setBackgroundColor(Color::white(1));
  const auto dividerImage = resources->cellDividerImage();
  // Without a divider image the line falls back to a height of 1 and gets no pattern colour.
  auto line = View::make<View>({0, 0, dividerImage ? dividerImage->size().width : 0,
                                dividerImage ? dividerImage->size().height : 1});
  if (dividerImage) line->setBackgroundColor(Color::pattern(dividerImage));
  line->setAutoresizingMask(AutoresizingFlexibleWidth);
  divider_->addSubview(line);
  addSubview(actionButton_);
  addSubview(divider_);
}

// Takes over a new object, or clears the error state when the object is null or of another kind:
// object_ becomes null, and with it the image, button title and handler, so nothing of the
// previous row remains on reuse.
void VELErrorContentView::updateViewWithObject(const LMObjectPtr& object) {
  VELTextContentView::updateViewWithObject(object);
  object_ = std::dynamic_pointer_cast<VELErrorContentViewObject>(object);
  const auto image = object_ ? object_->errorImage() : nullptr;
  // Skips the setter when the image is the same shared instance, as happens between rows that use
  // the same cached image.
  if (imageView()->image() != image) imageView()->setImage(image);
  errorHandler_ = object_ ? object_->errorHandler() : nullptr;
  if (object_ && object_->wantsButton()) {
    actionButton_->setTitle(object_->buttonTitle(), ControlStateNormal);
  } else {
    actionButton_->setTitle(std::nullopt, ControlStateNormal);
    // A handler without a button title counts as no button, so the copy is dropped and showsButton
    // agrees with wantsButton.
    errorHandler_ = nullptr;
  }
  // The image, the texts and the presence of the button may all have changed, and the frames
  // depend on them.
  setNeedsLayout();
}

bool VELErrorContentView::showsButton() const {
  // The height counts the button only with a title, so the layout shows it only then too.
  return object_ && object_->buttonTitle() && (errorHandler_ || object_->delegate());
}

// Walks y down the column, moving it past whatever is present and hiding what is not. With the
// sizes of the example at heightForObject, the title starts at 80, the detail at 102, the divider
// at 144 and the button at 145, ending at 205.
void VELErrorContentView::layoutSubviews() {
  const float width = bounds().size.width;
  const Rect text = boundsForText();
  const auto title = textLabel();
  const auto detail = detailTextLabel();
  const auto& image = imageView()->image();
  float y = kTopMargin;
  imageView()->setHidden(!image);
  if (image) {
    const Size size = image->size();
    // The left edge is rounded down to a whole point: an image 33 wide in a row of 320 starts at
    // 143, not 143.5.
    imageView()->setFrame(
        {std::floor((width - size.width) / 2), kTopMargin, size.width, size.height});
    y = kTopMargin + size.height + kImageGap;
  }
  const bool hasTitle = !title->text().empty();
  const bool hasDetail = !detail->text().empty();
  title->setHidden(!hasTitle);
  if (hasTitle) {
    // Measured with the label's own font, which has to match the class's textFont for the row
    // height to fit.
    const float height = measuredHeight(title->text(), title->font(), text.size.width);
    title->setFrame({text.origin.x, y, text.size.width, height});
    y += height + (hasDetail ? kTitleDetailGap : kBottomMargin);
  }
  detail->setHidden(!hasDetail);
  if (hasDetail) {
    const float height = measuredHeight(detail->text(), detail->font(), text.size.width);
    detail->setFrame({text.origin.x, y, text.size.width, height});
    y += height + kBottomMargin;
  }
  // Done before the early return below, so the overlay covers the row with or without a button.
  if (transparentOverlay()) transparentOverlay()->setFrame(bounds());
  if (!showsButton()) {
    divider_->setHidden(true);
    actionButton_->setHidden(true);
    return;
  }
  if (image || hasTitle || hasDetail) {
    divider_->setHidden(false);
    divider_->setFrame({10, y, width - 20, 1});
    y += 1;
  } else {
    divider_->setHidden(true);
    // With nothing above it the button fills the row from the top, dropping the top margin, just
    // as heightForObject leaves it out.
    y = 0;
  }
  actionButton_->setHidden(false);
  actionButton_->setFrame({0, y, width, VELErrorContentViewClass::kButtonHeight});
}

// The handler comes before the delegate, and the delegate is not told when there is a handler. The
// delegate is held weakly, so a tap after it has gone does nothing.
void VELErrorContentView::didTapButton() {
  if (errorHandler_) {
    errorHandler_();
  } else if (object_) {
    if (const auto delegate = object_->delegate())
      delegate->tryAgainButtonWasTappedForObject(*object_);
  }
}
