/*
 * Builds the toolbar's shadow and four buttons once, in didSetUp, from the bounds at that moment,
 * and leaves later width changes to their autoresizing masks. Each left button takes its x from
 * the frame of the one before it, so back, forward and reload have to be made in that order. The
 * action button is measured from the right edge instead. Tap handling and enabled states are left
 * to whoever holds the buttons through the accessors.
 */
#include "ui-toolkit/web-view/VELWebViewToolbar.h"

#include "loom/LMCore.h"
#include "ui-toolkit/navigation/VELUINavigationResources.h"
#include "ui-toolkit/web-view/VELWebResources.h"

namespace {

using platform::Rect;

// A missing image counts as zero wide, so the layout still works out without it.
float widthOf(const std::shared_ptr<const platform::Image>& image) {
  return image ? image->size().width : 0;
}

float rightEdge(const platform::View& view) {
  return view.frame().maxX();
}

}  // namespace

void VELWebViewToolbar::didSetUp() {
  setBackgroundColor(VELUINavigationResources::colorForViewBackground());

  // The shadow sits at a negative y, outside the toolbar's bounds, so it takes no room from the
  // buttons. Without an image its height is 0.
  const auto shadow = VELWebResources::webShadow();
  const float shadowHeight = shadow ? shadow->size().height : 0;
  shadowView_ = platform::View::make<platform::ImageView>(
      Rect{0, -shadowHeight, bounds().width(), shadowHeight});
  shadowView_->setImage(shadow);
  shadowView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                   platform::AutoresizingFlexibleBottomMargin);
  addSubview(shadowView_);

  // A flexible right margin keeps the distance to the left edge fixed as the toolbar widens;
  // kRightAligned does the reverse.
  constexpr std::uint32_t kLeftAligned =
      platform::AutoresizingFlexibleRightMargin | platform::AutoresizingFlexibleHeight;
  constexpr std::uint32_t kRightAligned =
      platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleHeight;
  backButton_ =
      buttonWithImage(VELWebResources::webBackImage(), VELWebResources::webBackImageDisabled(),
                      kLeftAligned, kButtonSpacing);
  forwardButton_ = buttonWithImage(VELWebResources::webForwardImage(),
                                   VELWebResources::webForwardImageDisabled(), kLeftAligned,
                                   rightEdge(*backButton_) + kButtonSpacing);
  // With a 44 wide touch target the three left buttons start at 10, 10 + 44 + 10 = 64 and 64 + 44
  // + 10 = 118.
  reloadButton_ = buttonWithImage(VELWebResources::webReloadImage(), nullptr, kLeftAligned,
                                  rightEdge(*forwardButton_) + kButtonSpacing);
  const auto actionImage = VELWebResources::webActionImage();
  actionButton_ = buttonWithImage(actionImage, nullptr, kRightAligned,
                                  bounds().width() - widthOf(actionImage) - kButtonSpacing);
}

std::shared_ptr<platform::Button> VELWebViewToolbar::buttonWithImage(
    std::shared_ptr<const platform::Image> image, std::shared_ptr<const platform::Image> disabled,
    std::uint32_t autoresizingMask, float x) {
  auto button = platform::Button::make(platform::ButtonType::Custom,
                                       Rect{x, 0, LMMinimumTouchTargetSize(), bounds().height()});
  button->setImage(std::move(image), platform::ControlStateNormal);
  // Null for reload and action, which have no separate disabled image.
  button->setImage(std::move(disabled), platform::ControlStateDisabled);
  button->setAutoresizingMask(autoresizingMask);
  addSubview(button);
  return button;
}

platform::Size VELWebViewToolbar::sizeThatFits(platform::Size size) const {
  return {size.width, kHeight};
}
