/*
 * Shows the software-update notice as a centred stack of title, explanation, TV picture and
 * button. didSetUp creates the parts once, and layoutSubviews measures the texts for the current
 * width and places everything. Outside the iPad idiom the button is then moved to the bottom of
 * the view if the stack leaves room.
 */
#include "App/Classes/UI/SetupDeviceUpdateOnlyView.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/DeviceScreenExampleView.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "ui-toolkit/common/VELIdiom.h"

using setupscreens::layOutCentredStack;

void SetupDeviceUpdateOnlyView::didSetUp() {
  ScrollView::didSetUp();
  setBackgroundColor(AppBackgroundColor());
  textTitle_ =
      MakeReadOnlyTextView(AppTitleFont(), AppLocalizedString("SETUP_SOFTWARE_UPDATE_TITLE"));
  addSubview(textTitle_);
  textFirst_ =
      MakeReadOnlyTextView(AppBodyFont(), AppLocalizedString("SETUP_DEVICE_UPDATE_EXPLANATION"));
  addSubview(textFirst_);
  screenView_ = platform::View::make<DeviceScreenExampleView>(
      {}, DeviceScreenExampleView::kTypeLoadingIndicator);
  addSubview(screenView_);
  continueButton_ = VELButton::primaryActionButton();
  continueButton_->setTitle(AppLocalizedString("CONTINUE_BUTTON"), platform::ControlStateNormal);
  continueButton_->setAccessibilityIdentifier(kContinueIdentifier);
  continueButton_->sizeToFit();
  addSubview(continueButton_);
}

void SetupDeviceUpdateOnlyView::layoutSubviews() {
  const float width = bounds().width();
  const float height = bounds().height();
  // Caps the text width on wide views; on narrower ones the texts use the full width.
  const float column = std::min(width, AppMaxContentWidth());
  const float spacing = AppVerticalSpacing();
  const float stackHeight =
      layOutCentredStack({{textTitle_.get(), plx_sizeThatFitsMaxWidth(*textTitle_, column)},
                          {textFirst_.get(), plx_sizeThatFitsMaxWidth(*textFirst_, column), 3},
                          {screenView_.get(), screenView_->bounds().size, spacing},
                          {continueButton_.get(), continueButton_->bounds().size, spacing}},
                         width, height, 3, 20);
  // Has to follow the stack layout, whose frame it reads. In a view 600 high a button 44 high goes
  // to 600 - 20 - 44 = 536 if the stack put it at 400, but stays at 560 if the stack reached that
  // far.
  if (!VELIsPadIdiom()) {
    auto button = continueButton_->frame();
    button.origin.y = std::max(button.origin.y, height - 20 - button.height());
    continueButton_->setFrame(button);
  }
  // stackHeight dates from before the move, yet still suffices: a moved button ends 20 above the
  // view's bottom.
  setContentSize({width, std::max(stackHeight, height)});
}
