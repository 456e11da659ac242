/*
 * Shows one network image's thumbnail in a control, from what the image already holds or after a
 * fetch. setNetworkImage() either displays the thumbnail at hand or registers observers and starts
 * a fetch, whose notification arrives in thumbnailFetchEnded(). Both paths end in setImage(),
 * which filters, fades in or falls back to the default image. Touch handling is worked out again
 * when the image or the targets change. didSetUp() must run first, because the other methods rely
 * on the subviews it makes.
 */
#include "Shared/UserInterface/VSHNetworkImageView.h"

#include "platform/core/NotificationCenter.h"

using namespace platform;

const VSHNetworkImageViewClass& VSHNetworkImageViewClass::shared() {
  static const VSHNetworkImageViewClass metadata;
  return metadata;
}

std::shared_ptr<VSHNetworkImageView> VSHNetworkImageView::makeWithNetworkImage(
    const Rect& frame, std::shared_ptr<VSHNetworkImage> image) {
  // The view is made before the image is set, since setNetworkImage() needs the subviews and, for
  // its observers, a shared owner.
  auto view = View::make<VSHNetworkImageView>(frame);
  view->setNetworkImage(std::move(image));
  return view;
}

VSHNetworkImageView::~VSHNetworkImageView() = default;

// Subviews are added from back to front: image, spinner, overlay. The image view starts
// transparent so that the first thumbnail has something to fade from.
void VSHNetworkImageView::didSetUp() {
  Control::didSetUp();
  imageView_ = View::make<ImageView>(bounds());
  imageView_->setAlpha(0);
  addSubview(imageView_);
  activityIndicator_ = View::make<ActivityIndicatorView>({}, ActivityIndicatorViewStyle::Gray);
  activityIndicator_->sizeToFit();
  addSubview(activityIndicator_);
  highlightOverlay_ = View::make<View>(bounds());
  highlightOverlay_->setBackgroundColor(Color::black());
  highlightOverlay_->setAlpha(0.3f);
  highlightOverlay_->setHidden(true);
  // The overlay covers the whole view, so it must not take the touches meant for the control
  // beneath it.
  highlightOverlay_->setUserInteractionEnabled(false);
  addSubview(highlightOverlay_);
  setBorderColor(Color::white(0, 0.15f));
  setBorderWidth(1);
  // Has to follow the creation of the image view, to which setContentMode() passes the mode on.
  setContentMode(ViewContentMode::ScaleAspectFit);
  setClipsToBounds(true);
}

void VSHNetworkImageView::setNetworkImage(std::shared_ptr<VSHNetworkImage> image) {
  // Setting the same image again changes nothing, so it does not restart a fetch that is running
  // or has failed.
  if (image == networkImage_) return;
  networkImage_ = std::move(image);
  // The tokens, the flag and the spinner belong to the previous image's fetch, so they are reset
  // before the new image is looked at.
  successToken_ = {};
  failureToken_ = {};
  fetching_ = false;
  activityIndicator_->stopAnimating();
  if (networkImage_) {
    if (const auto thumbnail = networkImage_->thumbnail()) {
      // A thumbnail already at hand fades in only if both flags are set; with animatedWhenCached_
      // off it appears at once.
      setImage(thumbnail, animated_ && animatedWhenCached_);
    } else {
      // Observers go in before the fetch starts, so that its notification cannot be missed.
      observeThumbnail();
      networkImage_->fetchThumbnail();
      fetching_ = true;
      if (showActivityIndicatorWhileLoading_) activityIndicator_->startAnimating();
      imageView_->setAlpha(showDefaultImageWhileLoading_ ? 1 : 0);
    }
  } else {
    // With no image the default image takes over; the fade flag has no effect on that branch.
    setImage(nullptr, animated_);
  }
  // setImage() has done this already on its paths, but the fetch path does not go through it.
  updateUserInteraction();
  setNeedsLayout();
  setNeedsDisplay();
}

void VSHNetworkImageView::observeThumbnail() {
  // Observers hold the view weakly, so a pending fetch does not keep it alive, and a late
  // notification finds nothing to update.
  std::weak_ptr<VSHNetworkImageView> weakSelf =
      std::static_pointer_cast<VSHNetworkImageView>(shared_from_this());
  auto& center = NotificationCenter::defaultCenter();
  // The pointer identifies the sender, so fetches of other images are not heard here.
  const VSHNetworkImage* sender = networkImage_.get();
  successToken_ = center.addObserver(kVSHNetworkImageThumbnailFetchDidSucceed, sender,
                                     [weakSelf](const Notification&) {
                                       if (const auto self = weakSelf.lock())
                                         self->thumbnailFetchEnded(true);
                                     });
  failureToken_ = center.addObserver(kVSHNetworkImageThumbnailFetchDidFail, sender,
                                     [weakSelf](const Notification&) {
                                       if (const auto self = weakSelf.lock())
                                         self->thumbnailFetchEnded(false);
                                     });
}

// A failed fetch passes null on, which makes setImage() show the default image.
void VSHNetworkImageView::thumbnailFetchEnded(bool succeeded) {
  fetching_ = false;
  activityIndicator_->stopAnimating();
  setImage(succeeded && networkImage_ ? networkImage_->thumbnail() : nullptr, animated_);
}

void VSHNetworkImageView::setImage(std::shared_ptr<const Image> image, bool fadeIn) {
  if (image) {
    if (const auto filter = imageFilter()) image = filter->filterImage(image);
    // The size is measured before and after the swap, and the parent is asked for a new layout
    // only if it changed. With empty bounds sizeThatFits() does not consult the image, so both
    // sizes agree and no layout is requested.
    const Size before = sizeThatFits(bounds().size);
    imageView_->setImage(image);
    if (fadeIn) {
      // The animation captures the image view itself, not this control. If its alpha is already 1,
      // there is no visible fade.
      View::animate(kFadeDuration, [view = imageView_] { view->setAlpha(1); });
    } else {
      imageView_->setAlpha(1);
    }
    if (sizeThatFits(bounds().size) != before) {
      if (const auto parent = superview()) {
        setNeedsLayout();
        parent->setNeedsLayout();
      }
    }
  } else {
    imageView_->setImage(defaultImage_);
    imageView_->setAlpha(defaultImage_ ? 1 : 0);
  }
  // Comes last because the result depends on the image just set.
  updateUserInteraction();
}

void VSHNetworkImageView::setDefaultImage(std::shared_ptr<const Image> image) {
  if (image == defaultImage_) return;
  defaultImage_ = std::move(image);
  setNeedsLayout();
  // Shown at once, in place of whatever the view showed.
  if (defaultImage_) {
    setImage(defaultImage_, animated_ && animatedWhenCached_);
  } else {
    // defaultImage_ is already null here, so this empties the image view and makes it transparent.
    setImage(nullptr, false);
  }
}

void VSHNetworkImageView::setShowDefaultImageWhileLoading(bool show) {
  showDefaultImageWhileLoading_ = show;
  if (fetching_) imageView_->setAlpha(show ? 1 : 0);
}

// Enables touches only with at least one control event registered and an image in place: a view
// with a target but no image stays disabled. The overlay is updated afterwards because it depends
// on the enabled state.
void VSHNetworkImageView::updateUserInteraction() {
  if (!shouldAutoAdjustUserInteraction_) return;
  setUserInteractionEnabled(allControlEvents() != 0 && imageView_->image() != nullptr);
  updateHighlightOverlay();
}

void VSHNetworkImageView::setDelegate(std::weak_ptr<VSHNetworkImageViewDelegate> delegate) {
  delegate_ = std::move(delegate);
  if (delegate_.lock()) {
    // The view is its own target for taps. Removing the old registration first keeps a change of
    // delegate from adding a second one, which could report a tap twice.
    removeTarget(this, kSelectAction, ControlEventTouchUpInside);
    addTarget(shared_from_this(), kSelectAction, ControlEventTouchUpInside);
  } else {
    removeTarget(this, kSelectAction, ControlEventTouchUpInside);
  }
}

// Accepts the action that setDelegate() registers on the view itself; other actions are left to
// the base class.
bool VSHNetworkImageView::canPerformAction(std::string_view action, const Responder* sender) const {
  return action == kSelectAction || Control::canPerformAction(action, sender);
}

void VSHNetworkImageView::performAction(std::string_view action, Responder* sender) {
  if (action != kSelectAction) {
    Control::performAction(action, sender);
    return;
  }
  // The locked pointer keeps the delegate alive during the call; if the delegate is gone, the tap
  // is dropped.
  if (const auto delegate = this->delegate()) delegate->networkImageViewDidSelect(*this);
}

void VSHNetworkImageView::addTarget(const std::shared_ptr<Responder>& target, std::string action,
                                    std::uint32_t events) {
  Control::addTarget(target, std::move(action), events);
  updateUserInteraction();
}

void VSHNetworkImageView::removeTarget(const Responder* target, std::string_view action,
                                       std::uint32_t events) {
  Control::removeTarget(target, action, events);
  updateUserInteraction();
}

void VSHNetworkImageView::setHighlighted(bool highlighted) {
  Control::setHighlighted(highlighted);
  updateHighlightOverlay();
}

void VSHNetworkImageView::updateHighlightOverlay() {
  if (!showHighlightOverlay_) return;
  highlightOverlay_->setHidden(!(isHighlighted() && isUserInteractionEnabled()));
}

void VSHNetworkImageView::setContentMode(ViewContentMode mode) {
  View::setContentMode(mode);
  imageView_->setContentMode(mode);
}

// A size with either side nonzero, such as 100 by 0, is answered by the image view. Only 0 by 0
// falls back to the maximum thumbnail size, if both its sides are set, and otherwise to the
// current bounds.
Size VSHNetworkImageView::sizeThatFits(Size size) const {
  if (size.width != 0 || size.height != 0) return imageView_->sizeThatFits(size);
  if (networkImage_) {
    const Size max = networkImage_->maxThumbnailSize();
    if (max.width != 0 && max.height != 0) return max;
  }
  return bounds().size;
}

void VSHNetworkImageView::layoutSubviews() {
  Control::layoutSubviews();
  highlightOverlay_->setFrame(bounds());
  imageView_->setFrame(bounds());
  activityIndicator_->setCenter(imageView_->center());
  // Centring can leave the origin on a fraction: a spinner 20 wide in a view 101 wide starts at
  // 40.5. Whole coordinates keep it from being drawn blurred.
  activityIndicator_->setFrame(activityIndicator_->frame().integral());
}
