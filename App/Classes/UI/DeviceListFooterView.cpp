/*
 * Stacks a thin divider, a message and a button from the top down. sizeThatFits adds up the
 * heights and gaps that layoutSubviews places the views by, so the two have to change together.
 * Both take the button's size from its frame, as fitted in setUp.
 */
#include "App/Classes/UI/DeviceListFooterView.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"

namespace {

constexpr float kFooterDividerHeight = 1;
constexpr float kFooterTextGap = 8;
constexpr float kButtonGap = 20;
// Places no view: it only adds room under the button in sizeThatFits.
constexpr float kBottomMargin = 20;

}  // namespace

void DeviceListFooterView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  setBackgroundColor(AppBackgroundColor());
  dividerView_ = View::make();
  dividerView_->setBackgroundColor(platform::Color::white(0.635f));
  addSubview(dividerView_);
  textView_ = MakeReadOnlyTextView(AppBodyFont(), AppLocalizedString("DEVICE_LIST_FOOTER_MESSAGE"));
  textView_->setBackgroundColor(platform::Color::clear());
  addSubview(textView_);
  discoverAppsButton_ = VELButton::primaryActionButton();
  discoverAppsButton_->setTitle(AppLocalizedString("DISCOVER_APPS_BUTTON"),
                                platform::ControlStateNormal);
  discoverAppsButton_->sizeToFit();
  addSubview(discoverAppsButton_);
}

platform::Size DeviceListFooterView::sizeThatFits(platform::Size size) const {
  const float text = plx_sizeThatFitsMaxWidth(*textView_, size.width).height;
  // The fixed parts come to 1 + 8 + 20 + 20 = 49, so a message 40 high and a button 44 high make a
  // footer of 133.
  return {size.width, kFooterDividerHeight + kFooterTextGap + text + kButtonGap +
                          discoverAppsButton_->frame().size.height + kBottomMargin};
}

void DeviceListFooterView::layoutSubviews() {
  const platform::Rect bounds = this->bounds();
  // Placed first, since the message hangs from the divider's frame and the button from the
  // message's.
  dividerView_->setFrame({0, 0, bounds.size.width, kFooterDividerHeight});
  textView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      plx_sizeThatFitsMaxWidth(*textView_, bounds.size.width), dividerView_->frame(),
      kFooterTextGap));
  discoverAppsButton_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      discoverAppsButton_->frame().size, textView_->frame(), kButtonGap));
}
