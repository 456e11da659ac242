/*
 * Shows the code that the user compares with the one on the TV. didSetUp puts the same code into
 * the first instruction and the TV picture, so the two cannot differ. layoutSubviews places the
 * parts from top to bottom, each from the frame of the one above, and so its steps must keep their
 * order. Outside the iPad idiom the button is wider and sits near the bottom.
 */
#include "App/Classes/UI/SetupDeviceVerifyCodeView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/DeviceScreenExampleView.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "ui-toolkit/common/VELIdiom.h"

using setupscreens::layOutCentredStack;

SetupDeviceVerifyCodeView::SetupDeviceVerifyCodeView(std::string code) : code_(std::move(code)) {}

void SetupDeviceVerifyCodeView::didSetUp() {
  ScrollView::didSetUp();
  setBackgroundColor(AppBackgroundColor());
  textFirst_ = MakeReadOnlyTextView(AppTitleFont(),
                                    AppLocalizedFormat("SETUP_VERIFY_CODE_INSTRUCTION_1", code_));
  addSubview(textFirst_);
  textSecond_ =
      MakeReadOnlyTextView(AppBodyFont(), AppLocalizedString("SETUP_VERIFY_CODE_INSTRUCTION_2"));
  addSubview(textSecond_);
  deviceScreenView_ =
      platform::View::make<DeviceScreenExampleView>({}, DeviceScreenExampleView::kTypeCode, code_);
  addSubview(deviceScreenView_);
  wrongCodeButton_ = VELButton::normalActionButton();
  wrongCodeButton_->setTitle(AppLocalizedString("DIFFERENT_CODE_BUTTON"),
                             platform::ControlStateNormal);
  wrongCodeButton_->setAccessibilityIdentifier(kWrongCodeIdentifier);
  wrongCodeButton_->sizeToFit();
  // With a content width of 320 the button becomes at least 304 wide; a title that needs more
  // keeps its fitted width.
  if (!VELIsPadIdiom()) {
    auto frame = wrongCodeButton_->frame();
    frame.size.width = std::max(frame.size.width, AppMaxContentWidth() - 16);
    wrongCodeButton_->setFrame(frame);
  }
  addSubview(wrongCodeButton_);
}

void SetupDeviceVerifyCodeView::layoutSubviews() {
  const float width = bounds().width();
  const float height = bounds().height();
  const float column = std::min(width, AppMaxContentWidth());
  const platform::Rect view(0, 0, width, height);

  auto firstSize = plx_sizeThatFitsMaxWidth(*textFirst_, column);
  auto secondSize = plx_sizeThatFitsMaxWidth(*textSecond_, column);
  // Both texts take the larger width so that, once centred, their left edges line up: widths of
  // 280 and 310 both become 310. The heights stay as measured.
  firstSize.width = secondSize.width = std::max(firstSize.width, secondSize.width);

  // On iPad the texts start at 12% of the height, rounded to a whole number: 1024 gives 122.88, so
  // 123.
  const float top = VELIsPadIdiom() ? std::round(0.12f * height) : 3;
  textFirst_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(firstSize, view, top));
  textSecond_->setFrame(
      ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(secondSize, textFirst_->frame(), 0));
  deviceScreenView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      deviceScreenView_->bounds().size, textSecond_->frame(), 3));

  const float spacing = AppVerticalSpacing();
  const auto buttonSize = wrongCodeButton_->bounds().size;
  auto button = ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      buttonSize, deviceScreenView_->frame(), spacing);
  // Keeps two spacings free below the button when there is room. With a height of 568, a spacing
  // of 10 and a button 44 high, it starts at 568 - 20 - 44 = 504, unless the picture already
  // pushes it lower, say to 530.
  if (!VELIsPadIdiom())
    button.origin.y = std::max(button.origin.y, height - 2 * spacing - buttonSize.height);
  wrongCodeButton_->setFrame(button);
  // A button starting at 530 ends at 574, so the content is 594 high and scrolls in a view of 568.
  // One starting at 504 ends at 548, which gives exactly 568.
  setContentSize({width, std::max(button.maxY() + 20, height)});
}
