/*
 * Wraps one view so that a margin can be put around it: replacing the view or its insets requests
 * a layout, and the layout gives the view the bounds minus the insets.
 */
#include "ui-toolkit/navigation/VELUINavigationHeaderCustomView.h"

#include <algorithm>

std::shared_ptr<VELUINavigationHeaderCustomView> VELUINavigationHeaderCustomView::make(
    std::shared_ptr<platform::View> customView) {
  auto holder = platform::View::make<VELUINavigationHeaderCustomView>();
  holder->setCustomView(std::move(customView));
  return holder;
}

void VELUINavigationHeaderCustomView::setCustomView(std::shared_ptr<platform::View> customView) {
  // The superview is checked because the old view may have been moved to another parent since;
  // removing it then would tear it out of its new place.
  if (customView_ && customView_->superview().get() == this) customView_->removeFromSuperview();
  customView_ = std::move(customView);
  if (customView_) addSubview(customView_);
  setNeedsLayout();
}

void VELUINavigationHeaderCustomView::setContentEdgeInsets(const platform::EdgeInsets& insets) {
  contentEdgeInsets_ = insets;
  setNeedsLayout();
}

platform::Size VELUINavigationHeaderCustomView::sizeThatFits(platform::Size size) const {
  const auto fitting = customView_ ? customView_->sizeThatFits(size) : platform::Size{};
  // The answer is never below the offered size. Offered a width of 48 with side insets of 5 each,
  // a view 30 wide gives 48 and one 60 wide gives 70.
  return {std::max(size.width, fitting.width + contentEdgeInsets_.left + contentEdgeInsets_.right),
          std::max(size.height, fitting.height)};
}

void VELUINavigationHeaderCustomView::layoutSubviews() {
  if (!customView_) return;
  const auto& i = contentEdgeInsets_;
  const auto b = bounds();
  customView_->setFrame(
      {i.left, i.top, b.width() - i.left - i.right, b.height() - i.top - i.bottom});
}
