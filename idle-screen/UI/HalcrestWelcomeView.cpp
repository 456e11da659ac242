/*
 * Builds the welcome page once in didSetUp and places its parts by hand in layoutSubviews. Layout
 * runs from top to bottom, each frame derived from the one above it, so the order of the setFrame
 * calls matters. It uses the subviews without null checks and so needs didSetUp to have run.
 */
#include "idle-screen/UI/HalcrestWelcomeView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "loom/LMCore.h"
#include "platform/gfx/Image.h"
#include "ui-toolkit/common/VELButton.h"

using namespace platform;

namespace {

// Editing and the text view's own scrolling are off, so the text is shown in full and the page
// itself does the scrolling.
std::shared_ptr<TextView> readOnlyTextView(const Font& font, const std::string& text) {
  auto textView = View::make<TextView>();
  textView->setBackgroundColor(Color::clear());
  textView->setFont(font);
  textView->setText(text);
  textView->setEditable(false);
  textView->setScrollEnabled(false);
  return textView;
}

}  // namespace

const HalcrestWelcomeViewClass& HalcrestWelcomeViewClass::shared() {
  static const HalcrestWelcomeViewClass metadata;
  return metadata;
}

void HalcrestWelcomeView::didSetUp() {
  ScrollView::didSetUp();
  setBackgroundColor(AppBackgroundColor());
  imageView_ = View::make<ImageView>();
  imageView_->setImage(AppImageNamed("halcrest_welcome_image"));
  imageView_->setContentMode(ViewContentMode::ScaleAspectFit);
  // Gives the image view the picture's size; layoutSubviews reads that size back from the frame
  // and never fits it again.
  imageView_->sizeToFit();
  titleTextView_ = readOnlyTextView(AppTitleFont(), AppLocalizedString("HALCREST_WELCOME_TITLE"));
  instructionsTextView_ =
      readOnlyTextView(AppBodyFont(), AppLocalizedString("HALCREST_WELCOME_INSTRUCTION"));
  okButton_ = VELButton::primaryActionButton();
  okButton_->setTitle(AppLocalizedString("HALCREST_WELCOME_OK_BUTTON"), ControlStateNormal);
  okButton_->sizeToFit();
  cancelButton_ = VELButton::cancelActionButton();
  cancelButton_->setTitle(AppLocalizedString("HALCREST_WELCOME_CANCEL_BUTTON"), ControlStateNormal);
  cancelButton_->sizeToFit();
  for (const std::shared_ptr<View>& view :
       {std::static_pointer_cast<View>(imageView_), std::static_pointer_cast<View>(titleTextView_),
        std::static_pointer_cast<View>(instructionsTextView_),
        std::static_pointer_cast<View>(okButton_), std::static_pointer_cast<View>(cancelButton_)})
    addSubview(view);
}

void HalcrestWelcomeView::layoutSubviews() {
  ScrollView::layoutSubviews();
  const float spacing = AppVerticalSpacing();
  // Takes only the size of the bounds, leaving the origin at zero, so that frames do not shift
  // with the scroll position.
  const Rect area{{}, bounds().size};
  const float textWidth = std::min(area.size.width, AppMaxContentWidth());
  const Size titleSize = plx_sizeThatFitsMaxWidth(*titleTextView_, textWidth);
  const Size instructionsSize = plx_sizeThatFitsMaxWidth(*instructionsTextView_, textWidth);
  // Refitted on each pass because the frames set below widen both buttons to a common width;
  // otherwise that width could never shrink again.
  okButton_->sizeToFit();
  cancelButton_->sizeToFit();
  const Size imageSize = imageView_->frame().size;
  // For example, with spacing 20, image 100, title 30, instructions 50 and button 40, this is 20 +
  // 100 + 20 + 30 + 20 + 50 + 20 + 40 = 300. In a view 500 high, top is 100. In one 280 high the
  // halved difference is -10, so top is held at the spacing, 20.
  const float contentHeight = spacing + imageSize.height + spacing + titleSize.height + kTextGap +
                              instructionsSize.height + spacing + okButton_->frame().size.height;
  const float top = std::max(spacing, std::round((area.size.height - contentHeight) / 2));

  imageView_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(imageSize, area, top));
  titleTextView_->setFrame(
      ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(titleSize, imageView_->frame(), 0));
  instructionsTextView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      instructionsSize, titleTextView_->frame(), kTextGap));

  const float buttonWidth =
      std::max(okButton_->frame().size.width, cancelButton_->frame().size.width);
  // The spare width is split into three equal gaps: left, between and right. At width 320 with
  // buttons 100 wide, 120 / 3 = 40, which puts cancel at 40 and OK at 180.
  const float gap = std::round(area.size.width - 2 * buttonWidth) / 3;
  const float buttonsY = instructionsTextView_->frame().maxY() + spacing;
  cancelButton_->setFrame(ManualLayoutUtils::makeRectOfSize(
      {buttonWidth, cancelButton_->frame().size.height}, gap, buttonsY));
  okButton_->setFrame(
      ManualLayoutUtils::makeRectOfSize({buttonWidth, okButton_->frame().size.height},
                                        cancelButton_->frame().maxX() + gap, buttonsY));
  // Never less than the view's height. In the example above, the 280-high view gets a content
  // height of 300 and scrolls, while the 500-high one gets 500.
  setContentSize({area.size.width, std::max(contentHeight, area.size.height)});
}
