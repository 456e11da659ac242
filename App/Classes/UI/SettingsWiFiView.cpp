/*
 * Builds a column of two titled values and a button, and stacks it from the top of the view. The
 * subviews are created once in didSetUp; the texts of the two value labels are left for the owner
 * to fill in through the accessors. Each layout pass measures those two labels again and places
 * every element under the one before it, so a new text needs a new layout pass.
 */
#include "App/Classes/UI/SettingsWiFiView.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SetupScreenSupport.h"

using setupscreens::layOutCentredStack;

namespace {

// The label comes back without text or size; whoever sets the text must size it before it is
// placed.
std::shared_ptr<platform::Label> makeLabel(const platform::Font& font) {
  auto label = platform::View::make<platform::Label>();
  label->setFont(font);
  label->setBackgroundColor(AppBackgroundColor());
  return label;
}

}  // namespace

void SettingsWiFiView::didSetUp() {
  View::didSetUp();
  setBackgroundColor(AppBackgroundColor());
  networkSSIDTitleLabel_ = makeLabel(platform::Font::boldSystemFont(17));
  networkSSIDTitleLabel_->setText(AppLocalizedString("DEVICE_SETTINGS_WIFI_NETWORK"));
  // The titles and the button keep the text given here, so one measurement is enough, unlike the
  // value labels.
  networkSSIDTitleLabel_->sizeToFit();
  ipAddressTitleLabel_ = makeLabel(platform::Font::boldSystemFont(17));
  ipAddressTitleLabel_->setText(AppLocalizedString("DEVICE_SETTINGS_IP_ADDRESS"));
  ipAddressTitleLabel_->sizeToFit();
  networkSSIDLabel_ = makeLabel(AppLargeTextFont());
  ipAddressLabel_ = makeLabel(AppLargeTextFont());
  forgetNetworkButton_ = VELButton::destructiveActionButton();
  forgetNetworkButton_->setTitle(AppLocalizedString("FORGET_NETWORK_BUTTON"),
                                 platform::ControlStateNormal);
  forgetNetworkButton_->setAccessibilityIdentifier(kForgetIdentifier);
  forgetNetworkButton_->sizeToFit();
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
           networkSSIDTitleLabel_, networkSSIDLabel_, ipAddressTitleLabel_, ipAddressLabel_,
           forgetNetworkButton_})
    addSubview(view);
}

void SettingsWiFiView::layoutSubviews() {
  const float width = bounds().width();
  // Leaves 16 points in all beside the column: a view 320 wide, if within the narrow content
  // width, gives a column of 304.
  const float column = std::min(width, AppNarrowContentWidth()) - 16;
  const platform::Rect view(0, 0, width, bounds().height());
  // Takes the height from the element's current bounds and the width from the column, and returns
  // the new frame so that the next element can start below it.
  const auto place = [&](platform::View& element, float y) {
    element.setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
        {column, element.bounds().height()}, view, y));
    return element.frame();
  };
  // Must come before the placing, which reads the heights these calls set.
  networkSSIDLabel_->sizeToFit();
  ipAddressLabel_->sizeToFit();
  // A title 20 high starts at 20 and ends at 40, so its value starts at 43; a value 24 high ends
  // at 67 and the next title starts at 87.
  auto above = place(*networkSSIDTitleLabel_, 20);
  above = place(*networkSSIDLabel_, above.maxY() + 3);
  above = place(*ipAddressTitleLabel_, above.maxY() + 20);
  above = place(*ipAddressLabel_, above.maxY() + 3);
  place(*forgetNetworkButton_, above.maxY() + 20);
}
