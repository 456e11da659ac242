/*
 * Builds the carousel, the sign-in header and the list once, then stacks whichever top parts the
 * display options ask for and gives the list the remaining height. Changing the options updates
 * visibility at once and leaves the frames to the next layout pass.
 */
#include "ui-toolkit/side-view/VELSideViewContentView.h"

void VELSideViewContentView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  carouselView_ = platform::View::make<VELSideViewCarouselView>();
  headerButton_ = platform::View::make<VELSideViewSignInHeader>();
  // Hidden until setDisplayOptions() asks for it.
  headerButton_->setHidden(true);
  collectionViewLayout_ = std::make_shared<VELSideViewFlowLayout>();
  collectionViewLayout_->setMinimumInteritemSpacing(0);
  collectionViewLayout_->setMinimumLineSpacing(0);
  collectionViewLayout_->setSectionInset({0, 0, 8, 0});
  collectionView_ = platform::View::make<platform::CollectionView>(bounds(), collectionViewLayout_);
  collectionView_->setAlwaysBounceVertical(true);
  collectionView_->setBackgroundColor(backgroundColor());
  collectionView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
  collectionView_->setScrollsToTop(false);
  collectionView_->setShowsVerticalScrollIndicator(false);
  collectionView_->setShowsHorizontalScrollIndicator(false);
  collectionView_->setAccessibilityIdentifier("VELSidePanelAccessibilityIdentifier");
  // Added first so that the carousel and the header draw above the list where they overlap.
  addSubview(collectionView_);
  addSubview(carouselView_);
  addSubview(headerButton_);
}

void VELSideViewContentView::setDisplayOptions(std::uint32_t options) {
  if (options == displayOptions_) return;
  displayOptions_ = options;
  headerButton_->setHidden((options & kShowSignInHeader) == 0);
  carouselView_->setHidden((options & kShowCarousel) == 0);
  // The frames depend on the options too: without a new layout the list would keep the space of
  // the part just hidden.
  setNeedsLayout();
}

void VELSideViewContentView::layoutSubviews() {
  View::layoutSubviews();
  // The colour is the owner's to set after the view is made; the list takes it.
  collectionView_->setBackgroundColor(backgroundColor());
  const auto area = bounds();
  // Running height of the parts above the list. In a view 800 high at the origin, the carousel
  // alone leaves the list 648 from 152 down, and the header alone leaves 720 from 80 down. With
  // both bits set they stack, and the list starts at 232.
  float top = 0;
  if (displayOptions_ & kShowSignInHeader) {
    headerButton_->setFrame({area.origin.x, area.origin.y, area.width(), kSignInHeaderHeight});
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
