/*
 * Stacks a picture, an introduction, three steps and a button in one column. setUp creates them
 * and fits the picture, the introduction and the button to their contents; layoutSubviews reads
 * those sizes back from the frames and measures the steps anew for the current width. It adds up
 * the column's height before placing anything, because that height decides where the column starts
 * and how far the page scrolls.
 */
#include "App/Classes/UI/ConnectDeviceHelpView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"

namespace {

constexpr float kConnectHelpMargin = 20;
// Both sides together: a centred column this much narrower than the page has 8 points on each
// side.
constexpr float kConnectHelpSideMargins = 16;
constexpr float kConnectHelpGap = 3;

}  // namespace

void ConnectDeviceHelpView::setUp(const platform::Rect& frame) {
  ScrollView::setUp(frame);
  setBackgroundColor(AppBackgroundColor());
  connectImageView_ = View::make<platform::ImageView>();
  connectImageView_->setImage(AppImageNamed("connect_instructions"));
  connectImageView_->sizeToFit();
  addSubview(connectImageView_);
  introLabel_ = View::make<platform::Label>();
  introLabel_->setText(AppLocalizedString("CONNECT_DEVICE_HELP_INTRO"));
  introLabel_->setFont(AppBodyFont());
  introLabel_->sizeToFit();
  addSubview(introLabel_);
  step1View_ = View::make<OrderedListItemView>({}, 1u, AppLocalizedString("CONNECT_DEVICE_STEP_1"));
  step2View_ = View::make<OrderedListItemView>({}, 2u, AppLocalizedString("CONNECT_DEVICE_STEP_2"));
  step3View_ = View::make<OrderedListItemView>(
      {}, 3u, AppLocalizedFormat("CONNECT_DEVICE_STEP_3_FMT_1", AppLocalizedDeviceModel()));
  for (const auto& step : {step1View_, step2View_, step3View_}) addSubview(step);
  helpCenterButton_ = platform::Button::make(platform::ButtonType::Custom);
  helpCenterButton_->setBackgroundColor(platform::Color::clear());
  helpCenterButton_->setTitle(AppLocalizedString("CONNECT_DEVICE_HELP_CENTER_LINK"),
                              platform::ControlStateNormal);
  helpCenterButton_->titleLabel()->setFont(AppBodyFont());
  helpCenterButton_->setTitleColor(AppLinkColor(), platform::ControlStateNormal);
  helpCenterButton_->setTitleColor(AppLinkPressedColor(), platform::ControlStateHighlighted);
  helpCenterButton_->sizeToFit();
  addSubview(helpCenterButton_);
}

void ConnectDeviceHelpView::layoutSubviews() {
  ScrollView::layoutSubviews();
  const platform::Size size = bounds().size;
  // On a page 320 wide the column is 304, or AppMaxContentWidth() where that is less.
  const float width = std::min(AppMaxContentWidth(), size.width - kConnectHelpSideMargins);
  const platform::Size image = connectImageView_->frame().size;
  // The height is still the one from sizeToFit in setUp; only the width follows the page.
  const platform::Size intro{width, introLabel_->frame().size.height};
  const platform::Size step1 = plx_sizeThatFitsWidth(*step1View_, width);
  const platform::Size step2 = plx_sizeThatFitsWidth(*step2View_, width);
  const platform::Size step3 = plx_sizeThatFitsWidth(*step3View_, width);
  const platform::Size button = helpCenterButton_->frame().size;
  // Has to count the same views and gaps as the placing below. One added there but not here would
  // put the start of the column and the scrolling range out.
  const float height = kConnectHelpMargin + image.height + kConnectHelpGap + intro.height +
                       kConnectHelpGap + step1.height + kConnectHelpGap + step2.height +
                       kConnectHelpGap + step3.height + AppVerticalSpacing() + button.height +
                       kConnectHelpMargin;

  float top = kConnectHelpMargin;
  // With a height of 300 on a page of 480 the picture starts at 90. With 470 the half difference
  // is only 5, so the margin of 20 holds. Rounding keeps the start on a whole point.
  if (height < size.height) top = std::max(top, std::round((size.height - height) * 0.5f));

  // Starts at zero instead of using bounds(), whose origin moves as a scroll view scrolls.
  const platform::Rect page{0, 0, size.width, size.height};
  connectImageView_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(image, page, top));
  // From here on each view hangs from the frame of the one above, so they have to be placed from
  // top to bottom.
  introLabel_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      intro, connectImageView_->frame(), kConnectHelpGap));
  step1View_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      step1, introLabel_->frame(), kConnectHelpGap));
  step2View_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      step2, step1View_->frame(), kConnectHelpGap));
  step3View_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      step3, step2View_->frame(), kConnectHelpGap));
  helpCenterButton_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      button, step3View_->frame(), AppVerticalSpacing()));
  // Never less than the page's height; a taller column scrolls as far as its bottom margin. The
  // width is the page's own, so nothing scrolls sideways.
  setContentSize({size.width, std::max(height, size.height)});
}
