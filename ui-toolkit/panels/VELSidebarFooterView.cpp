/*
 * Builds the sidebar footer from the frame it is given: background, settings button, then divider.
 * It attaches no tap handler; the owner adds one through settingsButton().
 */
#include "ui-toolkit/panels/VELSidebarFooterView.h"

#include <cmath>

#include "ui-toolkit/panels/VELPanelResources.h"

void VELSidebarFooterView::setUp(const platform::Rect& frame) {
  platform::View::setUp(frame);
  const auto size = frame.size;
  setBackgroundColor(VELPanelResources::panelColorForSidebarBackground());

  // Centers the 40-point button vertically and rounds down to a whole point: a height of 46 gives
  // y = 3, and 45 gives 2 instead of 2.5.
  settingsButton_ = platform::Button::make(platform::ButtonType::Custom,
                                           {20, std::floor((size.height - 40) / 2), 40, 40});
  // The left margin stays fixed at 20, while the space above and below shares any change in
  // height.
  settingsButton_->setAutoresizingMask(platform::AutoresizingFlexibleRightMargin |
                                       platform::AutoresizingFlexibleTopMargin |
                                       platform::AutoresizingFlexibleBottomMargin);
  settingsButton_->setContentMode(platform::ViewContentMode::Center);
  settingsButton_->setImage(VELPanelResources::panelImageForSettings(),
                            platform::ControlStateNormal);
  settingsButton_->setImage(VELPanelResources::panelHighlightedImageForSettings(),
                            platform::ControlStateHighlighted);
  addSubview(settingsButton_);

  auto divider = platform::View::make({0, 0, size.width, 2});
  divider->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                               platform::AutoresizingFlexibleTopMargin);
  divider->setBackgroundColor(VELPanelResources::panelColorForDividerBackground());
  addSubview(divider);
}
