/*
 * Shows an action sheet's dialog inside a popover and keeps that popover pointed at its target.
 * Both ways of showing meet in openViewBasedPopover, which adds the held-back button, prepares the
 * sheet, places the popover and animates it in. Hiding is temporary and undone by reposition,
 * whereas dismissWithCancelAction starts the final animation and tells the delegate. The views are
 * taken apart in popoverViewDidDisappear, after which the sheet has no popover or target and
 * repositioning does nothing.
 */
#include "ui-toolkit/dialogs/VELPopoverActionSheet.h"

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "ui-toolkit/dialogs/VELPopoverActionSheetDelegate.h"

using namespace platform;

namespace {

constexpr double kRepositionDelay = 0.1;

}  // namespace

const VELPopoverActionSheetClass& VELPopoverActionSheetClass::shared() {
  static const VELPopoverActionSheetClass instance;
  return instance;
}

std::shared_ptr<VELPopoverActionSheet> VELPopoverActionSheet::popoverActionSheet() {
  return makeWithTarget<VELPopoverActionSheet>();
}

// Uses shared_from_this, so a shared pointer must already own the sheet when this runs; it cannot
// be called from a constructor.
void VELPopoverActionSheet::configureView() {
  VELActionSheet::configureView();
  const auto& dialog = dialogView();
  // Sized by its contents, not by the sheet: the popover wraps around it.
  dialog->setFitDialogToContents(true);
  dialog->setActionButtonsContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
  popoverView_ = VELPopoverView::make(Rect{}, dialog);
  popoverView_->setDelegate(std::static_pointer_cast<VELPopoverActionSheet>(shared_from_this()));
  addSubview(popoverView_);
  setShouldDismissOnBackgroundTap(true);
  dialog->setShouldWrapButtonsLabels(true);
}

void VELPopoverActionSheet::showPointingAtView(const std::shared_ptr<View>& view, Size offset,
                                               std::uint32_t arrowDirections) {
  // The null rectangle makes later repositioning point at the whole view, and clears one left by
  // an earlier call.
  viewInnerRect_ = Rect::null();
  openViewBasedPopover(view, arrowDirections, [this, view, offset, arrowDirections] {
    popoverView_->pointAtView(*view, offset, arrowDirections);
  });
}

void VELPopoverActionSheet::showPointingAtView(const std::shared_ptr<View>& view, const Rect& rect,
                                               std::uint32_t arrowDirections) {
  viewInnerRect_ = rect;
  // The rectangle is converted when the popover is placed, not here, because the conversion needs
  // pointingAtView_ and the superview, and openViewBasedPopover sets the former just before
  // calling this.
  openViewBasedPopover(view, arrowDirections, [this, arrowDirections] {
    popoverView_->pointAtRect(innerRectInSuperview(), arrowDirections);
  });
}

void VELPopoverActionSheet::openViewBasedPopover(const std::shared_ptr<View>& view,
                                                 std::uint32_t arrowDirections,
                                                 const std::function<void()>& place) {
  PLATFORM_ASSERT(view != nullptr, "a popover sheet needs a view to point at");
  // The last button is still held back at this point and has to be added before the sheet is
  // prepared. It becomes the bottom one, so its bottom inset is replaced by the vertical margin.
  // Clearing it afterwards keeps a second showing from adding it twice.
  if (const auto& last = lastAddedAction()) {
    EdgeInsets insets = last->insets;
    insets.bottom = actionButtonsVerticalMargin();
    VELModalView::addTitle(last->title, last->iconImage, last->style, last->automationIdentifier,
                           insets, false, last->block);
    clearLastAddedAction();
  }
  // Preparation and placement must take effect at once, so that only the popover's own entrance is
  // animated. The previous setting is put back on both paths, not simply switched on, in case the
  // caller had turned animations off.
  const bool animationsEnabled = View::areAnimationsEnabled();
  View::setAnimationsEnabled(false);
  if (!prepareToShow()) {
    View::setAnimationsEnabled(animationsEnabled);
    // A sheet that could not be prepared is reported to its delegate as cancelled.
    return notifyDisappeared(true);
  }
  pointingAtView_ = view;
  allowedDirections_ = arrowDirections;
  place();
  View::setAnimationsEnabled(animationsEnabled);
  popoverView_->animateInWithDuration(showAnimationDuration());
}

Rect VELPopoverActionSheet::innerRectInSuperview() const {
  return pointingAtView_->convertRectToView(viewInnerRect_, superview().get());
}

// Does nothing before the sheet has a target or after it has been taken apart. The rectangle is
// converted anew on each call, so the popover follows a target that has moved.
void VELPopoverActionSheet::reposition() {
  if (!popoverView_ || !pointingAtView_) return;
  if (viewInnerRect_.isNull()) {
    popoverView_->pointAtView(*pointingAtView_, allowedDirections_);
  } else {
    popoverView_->pointAtRect(innerRectInSuperview(), allowedDirections_);
  }
  // The modal window re-lays its modal views on every layout pass; only a hidden popover
  // (after a rotation or under a newer modal view) animates in again.
  if (!popoverView_->isHidden()) return;
  popoverView_->setHidden(false);
  popoverView_->animateInWithDuration(showAnimationDuration());
}

// Under a newer modal view the popover hides, and comes back re-pointed.
void VELPopoverActionSheet::revealDialog() {
  reposition();
}

// Hides the popover in either case but keeps it and its target, which revealDialog needs to bring
// it back.
void VELPopoverActionSheet::dismissDialog(bool /*forGood*/) {
  if (popoverView_) popoverView_->setHidden(true);
}

void VELPopoverActionSheet::willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                                             double duration) {
  if (shouldDismissOnRotate_) {
    dismissWithCancelAction(true);
    return;
  }
  VELActionSheet::willRotateToInterfaceOrientation(orientation, duration);
  // Stays hidden during the rotation; the delayed reposition in didRotateFromInterfaceOrientation
  // shows it again.
  if (popoverView_) popoverView_->setHidden(true);
}

void VELPopoverActionSheet::didRotateFromInterfaceOrientation(
    InterfaceOrientation fromOrientation) {
  if (shouldDismissOnRotate_) return;
  VELActionSheet::didRotateFromInterfaceOrientation(fromOrientation);
  // The sheet may be gone before the 0.1 second delay ends, so the task holds it weakly. If it is
  // alive but already taken apart, reposition returns early.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  RunLoop::main().postAfterDetached(kRepositionDelay, [weakSelf] {
    if (const auto self = weakSelf.lock()) static_cast<VELPopoverActionSheet&>(*self).reposition();
  });
}

void VELPopoverActionSheet::dismissWithCancelAction(bool cancel) {
  // The sheet must outlive the delegate's calls.
  const auto keepAlive = shared_from_this();
  // The delegate is told once the exit animation has been started, without waiting for
  // popoverViewDidDisappear.
  prepareToDismiss();
  if (popoverView_) popoverView_->animateOutWithDuration(hideAnimationDuration());
  notifyDisappeared(cancel);
}

// Tries the most specific callback first and stops at the first that returns true: the popover one
// with the cancel flag, the popover one without it, then the action sheet one with the flag. The
// action sheet one without the flag is the last resort.
void VELPopoverActionSheet::notifyDisappeared(bool cancel) {
  const auto listener = delegate();
  if (!listener) return;
  if (const auto popoverListener =
          std::dynamic_pointer_cast<VELPopoverActionSheetDelegate>(listener)) {
    if (popoverListener->popoverActionSheetDidDisappear(*this, cancel)) return;
    if (popoverListener->popoverActionSheetDidDisappear(*this)) return;
  }
  if (!listener->actionSheetDidDisappear(*this, cancel)) listener->actionSheetDidDisappear(*this);
}

void VELPopoverActionSheet::popoverViewDidAppear(VELPopoverView& /*popoverView*/) {
  const auto& dialog = dialogView();
  if (!dialog) return;
  dialog->flashScrollIndicators();
  Accessibility::post(AccessibilityNotification::LayoutChanged,
                      dialog->accessibilityElementForVoiceOverPresentation());
}

void VELPopoverActionSheet::popoverViewDidDisappear(VELPopoverView& /*popoverView*/) {
  // Leaving the superview may release the last other reference to the sheet, and the lines below
  // still use its members.
  const auto keepAlive = shared_from_this();
  removeFromSuperview();
  if (const auto& dialog = dialogView()) dialog->removeFromSuperview();
  setDialogView(nullptr);
  if (popoverView_) popoverView_->removeFromSuperview();
  popoverView_.reset();
  pointingAtView_.reset();
  viewInnerRect_ = Rect::null();
}
