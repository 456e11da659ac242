/*
 * Builds the success page once in didSetUp and places it again in layoutSubviews. The title is
 * formatted from the device name given to the constructor, so a later name would need a new view.
 * The picture and the button keep the size that sizeToFit gave them, while both texts are measured
 * anew for the width of the moment.
 */
#include "App/Classes/UI/SetupDeviceSuccessfulView.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"

using setupscreens::layOutCentredStack;

SetupDeviceSuccessfulView::SetupDeviceSuccessfulView(std::string deviceName)
    : deviceName_(std::move(deviceName)) {}

void SetupDeviceSuccessfulView::didSetUp() {
  ScrollView::didSetUp();
  setBackgroundColor(AppBackgroundColor());
  textFirst_ = MakeReadOnlyTextView(
      AppTitleFont(), AppLocalizedFormat("SETUP_SUCCESSFUL_TITLE_FMT_1", deviceName_));
  addSubview(textFirst_);
  deviceImageView_ = platform::View::make<platform::ImageView>();
  deviceImageView_->setImage(AppImageNamed("plix_icon_finish"));
  deviceImageView_->sizeToFit();
  addSubview(deviceImageView_);
  textSecond_ = MakeReadOnlyTextView(AppBodyFont(), AppLocalizedString("SETUP_SUCCESSFUL_TEXT"));
  addSubview(textSecond_);
  learnMoreButton_ = VELButton::primaryActionButton();
  learnMoreButton_->setTitle(AppLocalizedString("LEARN_MORE_BUTTON"), platform::ControlStateNormal);
  learnMoreButton_->setAccessibilityIdentifier(kLearnMoreIdentifier);
  learnMoreButton_->sizeToFit();
  addSubview(learnMoreButton_);
}

void SetupDeviceSuccessfulView::layoutSubviews() {
  const float width = bounds().width();
  const float height = bounds().height();
  const float column = std::min(width, AppMaxContentWidth());
  const float spacing = AppVerticalSpacing();
  // Text heights depend on the column, so a rotation changes them. Picture and button bring their
  // stored bounds: a new image or title needs another sizeToFit first.
  const float stackHeight = layOutCentredStack(
      {{textFirst_.get(), plx_sizeThatFitsMaxWidth(*textFirst_, column)},
       {deviceImageView_.get(), deviceImageView_->bounds().size, spacing},
       {textSecond_.get(), plx_sizeThatFitsMaxWidth(*textSecond_, column), spacing},
       {learnMoreButton_.get(), learnMoreButton_->bounds().size, spacing}},
      width, height, 20, 20);
  // A stack of 400 in a view 600 high gives a content height of 600; a stack of 700 gives 700 and
  // scrolls.
  setContentSize({width, std::max(stackHeight, height)});
}
