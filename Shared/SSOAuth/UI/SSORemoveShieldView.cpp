/*
 * Builds a translucent cover with a spinner in the middle and a caption below it. didSetUp creates
 * the three subviews once, and layoutSubviews then places them from the current bounds, so it
 * relies on didSetUp having run.
 */
#include "Shared/SSOAuth/UI/SSORemoveShieldView.h"

#include <cmath>

#include "Shared/SSOAuth/SSOResources.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

constexpr float kIndicatorSide = 24;
constexpr float kCaptionGap = 10;

}  // namespace

void SSORemoveShieldView::didSetUp() {
  View::didSetUp();
  background_ = View::make<platform::View>(bounds());
  background_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                   platform::AutoresizingFlexibleHeight);
  background_->setOpaque(false);
  // White at 85 percent opacity lets the content below show through faintly, which is why the view
  // is marked as not opaque.
  background_->setBackgroundColor(platform::Color::white(1, 0.85f));
  addSubview(background_);

  indicator_ = View::make<VELActivityIndicator>({0, 0, kIndicatorSide, kIndicatorSide});
  indicator_->setAutoresizingMask(
      platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin |
      platform::AutoresizingFlexibleTopMargin | platform::AutoresizingFlexibleBottomMargin);
  addSubview(indicator_);

  const auto resources = VELResources::sharedInstance();
  caption_ = View::make<platform::Label>();
  caption_->setFont(resources->textFontWithSize(16));
  caption_->setTextColor(resources->mediumTextColor());
  caption_->setText(SSOResources::resources().stringForID(kSSOAuthMessageRemovingAccount));
  // Layout reads the caption's size from its bounds, so the label must be sized after its font and
  // text are set.
  caption_->sizeToFit();
  addSubview(caption_);
}

void SSORemoveShieldView::layoutSubviews() {
  const auto bounds = this->bounds();
  background_->setFrame(bounds);
  // In bounds of 325 by 480 at the origin, the left edge is (325 - 24) / 2 = 150.5, rounded to
  // 151, and the top is 228. The caption then starts at 228 + 24 + 10 = 262.
  const platform::Rect indicator{
      std::round(bounds.origin.x + (bounds.size.width - kIndicatorSide) / 2),
      std::round(bounds.origin.y + (bounds.size.height - kIndicatorSide) / 2), kIndicatorSide,
      kIndicatorSide};
  indicator_->setFrame(indicator);
  const auto captionSize = caption_->bounds().size;
  caption_->setFrame({bounds.origin.x + (bounds.size.width - captionSize.width) / 2,
                      indicator.maxY() + kCaptionGap, captionSize.width, captionSize.height});
}
