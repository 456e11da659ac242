/*
 * Places a button's icon and title and measures the button to match. Layout puts the icon first
 * and moves the title past it, then applies the right-to-left helpers. Measuring a one-line title
 * raises the base button's size to the minimums; any other line count measures the wrapped text at
 * the offered width, which is returned unchanged.
 */
#include "ui-toolkit/dialogs/VELDialogActionButton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/text/StringDrawing.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELRTLLayout.h"

using namespace platform;

const VELDialogActionButtonClass& VELDialogActionButtonClass::shared() {
  static const VELDialogActionButtonClass instance;
  return instance;
}

bool VELDialogActionButton::isMultiLine() const {
  // Zero lines counts as multi-line too.
  return titleLabel()->numberOfLines() != 1;
}

void VELDialogActionButton::layoutSubviews() {
  Button::layoutSubviews();
  const Rect content = contentRectForBounds(bounds());
  EdgeInsets titleInsets = titleEdgeInsets();
  const auto& image = imageView()->image();
  if (image) {
    const Size imageSize = image->size();
    imageView()->setFrame({content.minX() + imageEdgeInsets().left,
                           content.minY() + std::floor((content.height() - imageSize.height) / 2),
                           imageSize.width, imageSize.height});
    // With a 20 wide icon, image insets of 10 and 6 and a title inset of 4, the title starts 40
    // into the content.
    titleInsets.left += imageSize.width + imageEdgeInsets().left + imageEdgeInsets().right;
  }
  titleLabel()->setFrame(content.insetBy(titleInsets));
  // Subclasses place their own parts.
  if (&metadata() == &VELDialogActionButtonClass::shared()) {
    vel_relayoutSubviewsForRTL(*this);
    vel_flipViewForRTL(*imageView());
  }
}

Size VELDialogActionButton::sizeThatFits(Size size) const {
  const EdgeInsets content = contentEdgeInsets();
  if (!isMultiLine()) {
    Size fitted = Button::sizeThatFits(size);
    fitted.width = std::max(fitted.width, minimumWidth_);
    fitted.height = std::max(fitted.height, minimumContentHeight_ + content.top + content.bottom);
    return fitted;
  }
  const auto& image = imageView()->image();
  // Takes off the same icon and title insets as layoutSubviews; if the two differ, the text wraps
  // at another width than it was measured for.
  float textWidth = contentRectForBounds({0, 0, size.width, size.height}).width();
  if (image) {
    textWidth -= image->size().width + imageEdgeInsets().left + imageEdgeInsets().right;
  }
  textWidth -= titleEdgeInsets().left + titleEdgeInsets().right;
  const auto& label = *titleLabel();
  StringDrawingOptions options = StringDrawingOptions::None;
  if (label.lineBreakMode() == LineBreakMode::TruncateTail) {
    options = options | StringDrawingOptions::TruncatesLastVisibleLine;
  }
  if (label.numberOfLines() != 1) options = options | StringDrawingOptions::UsesLineFragmentOrigin;
  TextAttributes attributes;
  attributes.set(kFontAttributeName, label.font());
  // The width is held at zero or more for narrow offers, and the height is left unbounded so that
  // every line counts.
  const float textHeight =
      std::ceil(boundingRectWithSize(currentTitle().value_or(""),
                                     {std::max(textWidth, 0.0f), FLT_MAX}, options, attributes)
                    .height());
  const float imageHeight =
      image ? image->size().height + imageEdgeInsets().top + imageEdgeInsets().bottom : 0;
  // Content insets are added to the text side only: text 30, minimum 44 and insets of 8 and 8 give
  // 60, so an icon needing 70 wins.
  return {size.width, std::max(imageHeight, std::max(minimumContentHeight_, textHeight) +
                                                content.top + content.bottom)};
}
