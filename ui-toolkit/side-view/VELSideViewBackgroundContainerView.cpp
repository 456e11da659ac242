/*
 * Dims the view and its subviews with a translucent mask that follows the view's layout.
 */
#include "ui-toolkit/side-view/VELSideViewBackgroundContainerView.h"

#include "platform/ui/Transaction.h"

void VELSideViewBackgroundContainerView::setUp(const platform::Rect& frame) {
  platform::View::setUp(frame);
  setBackgroundColor(platform::Color::black());
  maskLayer_ = platform::Layer::create();
  // A mask works through its alpha, so the content shows at 0.6 opacity.
  maskLayer_->setBackgroundColor(platform::Color::white(0, 0.6f));
  layer().setMask(maskLayer_);
}

void VELSideViewBackgroundContainerView::layoutSubviews() {
  const auto bounds = this->bounds();
  const auto position = layer().position();
  if (bounds == lastBounds_ && position == lastPosition_) return;
  lastBounds_ = bounds;
  lastPosition_ = position;
  platform::Transaction::begin();
  // Keeps the mask from animating towards its new place after the view.
  platform::Transaction::setDisableActions(true);
  maskLayer_->setPosition(position);
  maskLayer_->setBounds(bounds);
  platform::Transaction::commit();
}
