/*
 * Makes a control round by masking its layer with an oval and drawing a thin line along the same
 * path. setUp() creates both shape layers, layoutSubviews() gives them their size, and the picture
 * becomes the contents of the control's layer.
 */
#include "ui-toolkit/side-view/VELSideViewAvatarView.h"

#include "platform/gfx/Path.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

void VELSideViewAvatarView::setUp(const platform::Rect& frame) {
  platform::Control::setUp(frame);
  setBackgroundColor(platform::Color::black());
  maskLayer_ = platform::ShapeLayer::create();
  layer().setMask(maskLayer_);
  strokeLayer_ = platform::ShapeLayer::create();
  strokeLayer_->setFillColor(platform::Color::clear());
  strokeLayer_->setLineWidth(0.5f);
  strokeLayer_->setStrokeColor(platform::Color::white(0, 0.3f));
  layer().addSublayer(strokeLayer_);
  // The constructor has already stored the profile; without one the avatar stays black.
  if (profile_) setAvatarImage(profile_->sideViewProfileImage(), false);
}

void VELSideViewAvatarView::setAvatarImage(std::shared_ptr<const platform::Image> image,
                                           bool animated) {
  if (image == avatarImage_) return;
  avatarImage_ = std::move(image);
  const auto apply = [this] { layer().setContents(avatarImage_); };
  if (animated) {
    platform::View::transition(std::static_pointer_cast<platform::View>(shared_from_this()), 0.2,
                               platform::ViewAnimationOptionTransitionCrossDissolve, apply);
  } else {
    apply();
  }
}

void VELSideViewAvatarView::layoutSubviews() {
  const auto bounds = this->bounds();
  // The oval depends on the size alone, so a layout pass that keeps the size skips rebuilding it.
  if (bounds.size == lastSize_) return;
  lastSize_ = bounds.size;
  platform::Path oval;
  oval.addEllipse(bounds);
  platform::Transaction::begin();
  // Without this the layers could animate to their new shape and lag behind the control.
  platform::Transaction::setDisableActions(true);
  for (const auto& shape : {maskLayer_, strokeLayer_}) {
    shape->setFrame(bounds);
    shape->setPath(oval);
  }
  platform::Transaction::commit();
}
