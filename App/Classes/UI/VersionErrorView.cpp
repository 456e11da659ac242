/*
 * Builds its four subviews once at set-up and places them from top to bottom at each layout. Each
 * frame is worked out from the one above it, so the order of the steps in layoutSubviews()
 * matters. The button comes last because its lower edge decides how far the page scrolls. Pad and
 * other idioms differ in the top margin and in the button's width and position.
 */
#include "App/Classes/UI/VersionErrorView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "ui-toolkit/common/VELIdiom.h"

using setupscreens::layOutCentredStack;

VersionErrorView::VersionErrorView() = default;

void VersionErrorView::didSetUp() {
  ScrollView::didSetUp();
  setBackgroundColor(AppBackgroundColor());
  textTitle_ = MakeReadOnlyTextView(AppTitleFont(), AppLocalizedString("VERSION_ERROR_MESSAGE_1"));
  addSubview(textTitle_);
  versionErrorImageView_ = platform::View::make<platform::ImageView>();
  versionErrorImageView_->setImage(AppImageNamed("error_icon"));
  // Gives the picture the bounds that layoutSubviews() later takes as its size.
  versionErrorImageView_->sizeToFit();
  addSubview(versionErrorImageView_);
  textBody_ = MakeReadOnlyTextView(AppBodyFont(), AppLocalizedString("VERSION_ERROR_MESSAGE_2"));
  addSubview(textBody_);
  downloadUpdateButton_ = VELButton::primaryActionButton();
  downloadUpdateButton_->setTitle(AppLocalizedString("UPDATE_APP_BUTTON"),
                                  platform::ControlStateNormal);
  downloadUpdateButton_->setAccessibilityIdentifier("VersionErrorUpdateButton");
  downloadUpdateButton_->sizeToFit();
  addSubview(downloadUpdateButton_);
}

void VersionErrorView::layoutSubviews() {
  const float width = bounds().width();
  const float height = bounds().height();
  const float column = std::min(width, AppMaxContentWidth());
  // On a pad the title starts at 12% of the height, so 1000 gives 120; elsewhere it starts at 3.
  const float top = VELIsPadIdiom() ? std::round(0.12f * height) : 3;
  const platform::Rect view(0, 0, width, height);

  textTitle_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      plx_sizeThatFitsMaxWidth(*textTitle_, column), view, top));
  versionErrorImageView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      versionErrorImageView_->bounds().size, textTitle_->frame(), 20));
  textBody_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      plx_sizeThatFitsMaxWidth(*textBody_, column), versionErrorImageView_->frame(), 20));

  // Measured afresh, since an earlier layout may have left the button stretched.
  downloadUpdateButton_->sizeToFit();
  auto buttonSize = downloadUpdateButton_->bounds().size;
  // Leaves 8 free on each side once centred: a width of 375 gives 359.
  if (!VELIsPadIdiom()) buttonSize.width = width - 16;
  auto button =
      ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(buttonSize, textBody_->frame(), 20);
  // Keeps the button near the bottom edge unless the text pushes it lower. With a height of 600
  // and a button 44 high the limit is 536: a button placed at 320 moves down to 536, one placed at
  // 600 stays.
  if (!VELIsPadIdiom())
    button.origin.y = std::max(button.origin.y, height - 20 - buttonSize.height);
  downloadUpdateButton_->setFrame(button);
  // Never less than the view's height. The button at 536 gives exactly 600, and the one at 600
  // gives 664, so the page scrolls to it.
  setContentSize({width, std::max(button.maxY() + 20, height)});
}
