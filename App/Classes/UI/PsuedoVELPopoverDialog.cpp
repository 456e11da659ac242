/*
 * Runs an arrowed popover through its life as a modal dialog. create() wires up the content and
 * the tap handling, and the showPointingAtView() overloads record the target and share
 * openViewBasedPopover() for the opening. A rotation either dismisses the dialog or hides the
 * popover and aims it again from the recorded target. dismiss() starts the fade and tells the
 * delegate, while popoverViewDidDisappear() does the teardown; the reset popoverView_ then marks
 * the dialog as gone.
 */
#include "App/Classes/UI/PsuedoVELPopoverDialog.h"

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr double kRepositionDelay = 0.1;

}  // namespace

std::shared_ptr<PsuedoVELPopoverDialog> PsuedoVELPopoverDialog::create(
    const std::shared_ptr<platform::View>& contentView) {
  PLATFORM_ASSERT(contentView != nullptr, "A popover dialog needs a content view");
  auto dialog = VELModalView::makeWithTarget<PsuedoVELPopoverDialog>();
  // A separate step after construction, because configure() needs shared_from_this(), which works
  // only once a shared_ptr owns the dialog.
  dialog->configure(contentView);
  return dialog;
}

void PsuedoVELPopoverDialog::configure(const std::shared_ptr<platform::View>& contentView) {
  popoverView_ = VELPopoverView::make(contentView->frame(), contentView);
  popoverView_->setDelegate(std::static_pointer_cast<PsuedoVELPopoverDialog>(shared_from_this()));
  addSubview(popoverView_);
  // Any tap on the dialog dismisses it, on the content as beside it: the modal view's own
  // background recognizer, which passes over taps on its dialog view, makes way for one that
  // takes them all.
  removeGestureRecognizer(*tapRecognizer());
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // The dialog owns the recognizer, so a strong capture in its action would keep the dialog alive
  // in a cycle.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  tap->addAction([weakSelf](platform::GestureRecognizer& recognizer) {
    if (recognizer.state() != platform::kGestureRecognizerStateRecognized) return;
    if (const auto self = weakSelf.lock()) static_cast<PsuedoVELPopoverDialog&>(*self).dismiss();
  });
  addGestureRecognizer(tap);
}

void PsuedoVELPopoverDialog::showPointingAtView(const std::shared_ptr<platform::View>& view,
                                                std::uint32_t arrowDirections) {
  showPointingAtView(view, platform::Size{}, arrowDirections);
}

void PsuedoVELPopoverDialog::showPointingAtView(const std::shared_ptr<platform::View>& view,
                                                platform::Size offset,
                                                std::uint32_t arrowDirections) {
  // A null rect marks whole-view mode, which repositionAfterRotation() reads later; it also clears
  // a rect left by an earlier show.
  viewInnerRect_ = platform::Rect::null();
  openViewBasedPopover(view, arrowDirections, [this, view, offset, arrowDirections] {
    popoverView_->pointAtView(*view, offset, arrowDirections);
  });
}

void PsuedoVELPopoverDialog::showPointingAtView(const std::shared_ptr<platform::View>& view,
                                                const platform::Rect& rect,
                                                std::uint32_t arrowDirections) {
  viewInnerRect_ = rect;
  openViewBasedPopover(view, arrowDirections, [this, arrowDirections] {
    popoverView_->pointAtRect(innerRectInSuperview(), arrowDirections);
  });
}

// Common opening path. place positions the popover and is called before this returns, so the
// callers' lambdas may capture this directly.
void PsuedoVELPopoverDialog::openViewBasedPopover(const std::shared_ptr<platform::View>& view,
                                                  std::uint32_t arrowDirections,
                                                  const std::function<void()>& place) {
  PLATFORM_ASSERT(view != nullptr, "A popover dialog needs a view to point at");
  PLATFORM_ASSERT(popoverView_ != nullptr, "A popover dialog that has gone cannot show again");
  const bool animationsEnabled = View::areAnimationsEnabled();
  // Placing the popover must not animate, only its appearance should; the previous setting is
  // restored on both ways out.
  View::setAnimationsEnabled(false);
  if (!prepareToShow()) {
    View::setAnimationsEnabled(animationsEnabled);
    // A refused show is reported as a dismissal, so a caller waiting for the end of the dialog
    // still hears of it.
    if (const auto listener = delegate_.lock()) listener->popoverDialogDidDismiss(*this);
    return;
  }
  // Recorded before place(), because innerRectInSuperview() converts from pointingAtView_.
  pointingAtView_ = view;
  allowedDirections_ = arrowDirections;
  place();
  View::setAnimationsEnabled(animationsEnabled);
  popoverView_->animateInWithDuration(showAnimationDuration());
}

// Converts at each call instead of storing the result, so after a rotation the same inner rect
// yields the target's new position. pointingAtView_ must be set.
platform::Rect PsuedoVELPopoverDialog::innerRectInSuperview() const {
  return pointingAtView_->convertRectToView(viewInnerRect_, superview().get());
}

void PsuedoVELPopoverDialog::dismiss() {
  // The dialog must outlive the delegate's call.
  const auto keepAlive = shared_from_this();
  prepareToDismiss();
  if (popoverView_) popoverView_->animateOutWithDuration(hideAnimationDuration());
  if (const auto listener = delegate_.lock()) listener->popoverDialogDidDismiss(*this);
}

void PsuedoVELPopoverDialog::willRotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation, double duration) {
  // didRotateFromInterfaceOrientation() checks the same flag and does nothing more, as the
  // dismissal has already begun here.
  if (shouldDismissOnRotate_) {
    dismiss();
    return;
  }
  VELModalView::willRotateToInterfaceOrientation(orientation, duration);
  // The arrow's aim is stale while the layout turns; repositionAfterRotation() shows the popover
  // again.
  if (popoverView_) popoverView_->setHidden(true);
}

void PsuedoVELPopoverDialog::didRotateFromInterfaceOrientation(
    platform::InterfaceOrientation fromOrientation) {
  if (shouldDismissOnRotate_) return;
  VELModalView::didRotateFromInterfaceOrientation(fromOrientation);
  const std::weak_ptr<View> weakSelf = weak_from_this();
  // Aims 0.1 s after the turn. The weak reference lets the dialog go away during the wait.
  platform::RunLoop::main().postAfterDetached(kRepositionDelay, [weakSelf] {
    if (const auto self = weakSelf.lock())
      static_cast<PsuedoVELPopoverDialog&>(*self).repositionAfterRotation();
  });
}

void PsuedoVELPopoverDialog::repositionAfterRotation() {
  // The dialog may have been torn down during the delay, which clears both pointers.
  if (!popoverView_ || !pointingAtView_) return;
  if (viewInnerRect_.isNull()) {
    popoverView_->pointAtView(*pointingAtView_, allowedDirections_);
  } else {
    popoverView_->pointAtRect(innerRectInSuperview(), allowedDirections_);
  }
  popoverView_->setHidden(false);
  popoverView_->animateInWithDuration(showAnimationDuration());
}

void PsuedoVELPopoverDialog::popoverViewDidAppear(VELPopoverView& /*popoverView*/) {
  if (const auto& dialog = dialogView()) dialog->flashScrollIndicators();
}

void PsuedoVELPopoverDialog::popoverViewDidDisappear(VELPopoverView& /*popoverView*/) {
  // Leaving the superview can release the last other owner, and the members are still needed
  // below.
  const auto keepAlive = shared_from_this();
  removeFromSuperview();
  if (const auto& dialog = dialogView()) dialog->removeFromSuperview();
  setDialogView(nullptr);
  if (popoverView_) popoverView_->removeFromSuperview();
  popoverView_.reset();
  pointingAtView_.reset();
  viewInnerRect_ = platform::Rect::null();
}
