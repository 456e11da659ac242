#include "ui-toolkit/side-view/VELSideViewAvatarView.h"

#include "platform/ui/View.h"

void VELSideViewAvatarView::setUp(const platform::Rect& frame) {
  platform::Control::setUp(frame);
  setBackgroundColor(platform::Color::black());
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
