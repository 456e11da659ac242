/*
 * Shows a picture as the contents of the view's own layer, with a 0.2-second cross-fade on
 * request.
 */
#include "ui-toolkit/side-view/VELSideViewAvatarBackgroundView.h"

void VELSideViewAvatarBackgroundView::setUp(const platform::Rect& frame) {
  platform::View::setUp(frame);
  setBackgroundColor(platform::Color::rgba(1, 0, 0));
  setContentMode(platform::ViewContentMode::ScaleAspectFill);
}

void VELSideViewAvatarBackgroundView::setImage(std::shared_ptr<const platform::Image> image,
                                               bool animated) {
  // Pointers are compared, so setting the same image again, or null over null, starts no fade.
  if (image == image_) return;
  image_ = std::move(image);
  const auto apply = [this] { layer().setContents(image_); };
  if (animated) {
    platform::View::transition(shared_from_this(), 0.2,
                               platform::ViewAnimationOptionTransitionCrossDissolve, apply);
  } else {
    apply();
  }
}
