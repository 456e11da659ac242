/*
 * Centres a feedback button whose width is capped by the narrow content width and whose height
 * comes from the sizeToFit() in setUp().
 */
#include "App/Classes/UI/SettingsDeviceFooterButtonView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "platform/ui/Control.h"

namespace {
constexpr float kFooterButtonSideMargins = 16;
}  // namespace

void SettingsDeviceFooterButtonView::setUp(const platform::Rect& frame) {
  platform::View::setUp(frame);
  feedbackButton_ = VELButton::normalActionButton();
  feedbackButton_->setTitle(AppLocalizedString("FEEDBACK_BUTTON"), platform::ControlStateNormal);
  feedbackButton_->sizeToFit();
  addSubview(feedbackButton_);
}

void SettingsDeviceFooterButtonView::layoutSubviews() {
  platform::View::layoutSubviews();
  // The margin is the total for both sides: at a width of 320 the button gets at most 304, which
  // leaves 8 on each side.
  const float available = bounds().size.width - kFooterButtonSideMargins;
  const float width = AppNarrowContentWidth() < available ? AppNarrowContentWidth() : available;
  const float height = feedbackButton_->frame().size.height;
  feedbackButton_->setFrame(
      {std::round((bounds().size.width - width) / 2), AppVerticalSpacing(), width, height});
}

platform::Size SettingsDeviceFooterButtonView::sizeThatFits(platform::Size size) const {
  // The height counts the spacing above the button and adds none below it.
  const auto button = feedbackButton_->sizeThatFits(size);
  return {std::max(size.width, button.width + kFooterButtonSideMargins),
          button.height + AppVerticalSpacing()};
}
