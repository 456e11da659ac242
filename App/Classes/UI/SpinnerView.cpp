/*
 * Wraps a SpinnerLayer in a view, so that the spinner can be sized and laid out like other views.
 */
#include "App/Classes/UI/SpinnerView.h"

#include "platform/ui/Transaction.h"

void SpinnerView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  spinnerLayer_ = SpinnerLayer::create(type_);
  layer().addSublayer(spinnerLayer_);
}

platform::Size SpinnerView::sizeThatFits(platform::Size /*size*/) const {
  return spinnerLayer_->preferredFrameSize();
}

void SpinnerView::layoutSubviews() {
  platform::Transaction::begin();
  platform::Transaction::setDisableActions(true);
  spinnerLayer_->setFrame(bounds());
  platform::Transaction::commit();
  // Called directly, so that the background and mask fit the new bounds within this same layout
  // pass.
  spinnerLayer_->layoutSublayers();
}
