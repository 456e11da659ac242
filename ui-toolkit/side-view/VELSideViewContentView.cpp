#include "ui-toolkit/side-view/VELSideViewContentView.h"

#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/panels/VELPanelResources.h"

namespace {

void styleSignInButton(platform::Button& button) {
  button.setBackgroundColor(platform::Color::rgba(0.25882354f, 0.52156866f, 0.95686275f, 1));
  button.setAdjustsImageWhenHighlighted(false);
  button.setContentEdgeInsets({0, 16, 0, 16});
  button.titleLabel()->setFont(VELResources::sharedInstance()->actionButtonFont());
  button.setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
  button.setImage(VELPanelResources::accountCircle(), platform::ControlStateNormal);
  button.setTitle(VELPanelResources::panelSignInString(), platform::ControlStateNormal);
}

}  // namespace

void VELSideViewContentView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  carouselView_ = platform::View::make<VELSideViewCarouselView>();
  signInButton_ = platform::Button::make(platform::ButtonType::Custom);
  styleSignInButton(*signInButton_);
  signInButton_->setHidden(true);
  collectionViewLayout_ = std::make_shared<VELSideViewFlowLayout>();
  collectionViewLayout_->setMinimumInteritemSpacing(0);
  collectionViewLayout_->setMinimumLineSpacing(0);
  collectionViewLayout_->setSectionInset({0, 0, 8, 0});
  collectionView_ = platform::View::make<platform::CollectionView>(bounds(), collectionViewLayout_);
  collectionView_->setAlwaysBounceVertical(true);
  collectionView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
  collectionView_->setScrollsToTop(false);
  collectionView_->setShowsVerticalScrollIndicator(false);
  collectionView_->setAccessibilityIdentifier("VELSidePanelAccessibilityIdentifier");
  addSubview(collectionView_);
  addSubview(carouselView_);
  addSubview(signInButton_);
}

void VELSideViewContentView::setDisplayOptions(std::uint32_t options) {
  if (options == displayOptions_) return;
  displayOptions_ = options;
  signInButton_->setHidden((options & kShowSignInHeader) == 0);
  carouselView_->setHidden((options & kShowCarousel) == 0);
  setNeedsLayout();
}

void VELSideViewContentView::layoutSubviews() {
  View::layoutSubviews();
  const auto area = bounds();
  float top = 0;
  if (displayOptions_ & kShowSignInHeader) {
    signInButton_->setFrame({area.origin.x, area.origin.y, area.width(), kSignInHeaderHeight});
    top = kSignInHeaderHeight;
  }
  if (displayOptions_ & kShowCarousel) {
    carouselView_->setFrame({area.origin.x, top, area.width(), kCarouselHeight});
    carouselView_->setBackgroundViewportHeight(kCarouselHeight, kCarouselBackgroundOutset);
    top += kCarouselHeight;
  }
  collectionView_->setFrame(
      {area.origin.x, area.origin.y + top, area.width(), area.height() - top});
}
