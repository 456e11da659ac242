/*
 * Builds, places and slides a sheet of buttons along the bottom edge. Buttons added with a block
 * pass through a one-place buffer, lastAddedAction_: a new one pushes the previous one into the
 * dialog, and showWithCancelButton flushes what is left before it reveals the sheet. Frames come
 * from boundsForContainer, one resting on the bottom edge and one below it, and revealDialog and
 * dismissDialog animate between them. A dismissal for good ends with a null dialog, which the
 * layout code therefore checks for.
 */
#include "ui-toolkit/dialogs/VELActionSheet.h"

#include <algorithm>

#include "internal/VELDialogsSupport.h"
#include "loom/LMCore.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Accessibility.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"

using namespace platform;
using vel_dialogs::resources;

namespace {

// Below the last button when a cancel button follows or the list ends.
constexpr float kBottomMargin = 8;

std::shared_ptr<const Image> cancelIcon() {
  return VELDialogResources::dialogIconImage(resources(), VELDialogResources::Icon::Cancel);
}

std::shared_ptr<const Image> deleteIcon() {
  return VELDialogResources::dialogIconImage(resources(), VELDialogResources::Icon::Delete);
}

}  // namespace

const VELActionSheetClass& VELActionSheetClass::shared() {
  static const VELActionSheetClass instance;
  return instance;
}

std::shared_ptr<VELActionSheet> VELActionSheet::actionSheet() {
  return makeWithTarget<VELActionSheet>();
}

void VELActionSheet::didSetUp() {
  VELModalView::didSetUp();
  configureView();
  // Set after configureView, so a margin chosen in an override of that method is replaced by 8.
  actionButtonsVerticalMargin_ = 8;
}

void VELActionSheet::configureView() {
  setBackgroundColor(Color::clear());
  const auto& dialog = dialogView();
  dialog->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                              AutoresizingFlexibleTopMargin);
  dialog->setFitDialogToContents(false);
  dialog->setMinimumActionButtonHeight(56);
  dialog->setActionButtonsContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
  dialog->setShouldWrapButtonsLabels(true);
  dialog->setShouldDrawButtonDividers(true);
  setShouldDismissOnBackgroundTap(true);
  applyContainerShadowToLayer(dialog->layer());
}

void VELActionSheet::layoutSubviews() {
  VELModalView::layoutSubviews();
  const auto& dialog = dialogView();
  if (!dialog) return;
  // The shadow path is explicit, so it has to be rebuilt when the bounds change, or the shadow
  // would keep the old size.
  if (dialog->bounds().isEmpty()) {
    dialog->layer().setShadowPath(std::nullopt);
  } else {
    Path path;
    path.addRect(dialog->bounds());
    dialog->layer().setShadowPath(std::move(path));
  }
}

void VELActionSheet::addMessage(std::string message) {
  dialogView()->subtitleLabel()->setText(std::move(message));
}

void VELActionSheet::addTitleWithCancelSelector(
    const std::string& title, const std::optional<std::string>& automationIdentifier,
    Selector selector) {
  VELModalView::addTitle(title, cancelIcon(), VELDialogActionStyleCancel, automationIdentifier,
                         std::move(selector));
}

void VELActionSheet::addTitleWithCancelAction(
    const std::string& title, const std::optional<std::string>& automationIdentifier,
    Action action) {
  addTitle(title, cancelIcon(), VELDialogActionStyleCancel, automationIdentifier,
           std::move(action));
}

void VELActionSheet::addTitleWithDestructiveSelector(
    const std::string& title, const std::optional<std::string>& automationIdentifier,
    Selector selector) {
  VELModalView::addTitle(title, deleteIcon(), VELDialogActionStyleDestructive, automationIdentifier,
                         std::move(selector));
}

void VELActionSheet::addTitleWithDestructiveAction(
    const std::string& title, const std::optional<std::string>& automationIdentifier,
    Action action) {
  addTitle(title, deleteIcon(), VELDialogActionStyleDestructive, automationIdentifier,
           std::move(action));
}

void VELActionSheet::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                              std::int32_t style,
                              const std::optional<std::string>& automationIdentifier,
                              Action action) {
  // With a zero margin the button goes straight into the dialog and nothing is held.
  if (actionButtonsVerticalMargin_ == 0) {
    addTitle(title, std::move(iconImage), style, automationIdentifier, EdgeInsets{},
             std::move(action));
    return;
  }
  VELModalViewAction added;
  added.automationIdentifier = automationIdentifier;
  added.block = std::move(action);
  added.iconImage = std::move(iconImage);
  added.style = style;
  added.title = title;
  // With margin 8, add A and then B: A, the first, gets 8 in its first inset and enters the dialog
  // when B arrives, while B is held with zero insets. If B is a cancel button, A also gets 8 at
  // the bottom, being the last one before it.
  if (lastAddedAction_) {
    VELModalViewAction held = std::move(*lastAddedAction_);
    if (style == VELDialogActionStyleCancel) held.insets.bottom += kBottomMargin;
    addHeldBackAction(held, held.insets);
  } else {
    added.insets = {actionButtonsVerticalMargin_, 0, 0, 0};
  }
  lastAddedAction_ = std::move(added);
}

void VELActionSheet::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                              std::int32_t style,
                              const std::optional<std::string>& automationIdentifier,
                              const EdgeInsets& insets, Action action) {
  VELModalView::addTitle(title, std::move(iconImage), style, automationIdentifier, insets,
                         style == VELDialogActionStyleCancel, std::move(action));
}

void VELActionSheet::addHeldBackAction(const VELModalViewAction& action, const EdgeInsets& insets) {
  addTitle(action.title, action.iconImage, action.style, action.automationIdentifier, insets,
           action.block);
}

void VELActionSheet::show() {
  showWithCancelButton(true);
}

void VELActionSheet::showWithCancelButton(bool withCancelButton) {
  if (lastAddedAction_) {
    // A held cancel button goes in with zero insets, even if it was the first button. Another
    // style keeps its insets and gets the bottom margin, so a lone default button ends with 8 in
    // the first inset and 8 at the bottom.
    EdgeInsets insets;
    if (lastAddedAction_->style != VELDialogActionStyleCancel) {
      insets = lastAddedAction_->insets;
      insets.bottom = kBottomMargin;
    }
    addHeldBackAction(*lastAddedAction_, insets);
  }
  if (withCancelButton) {
    // The overload with insets adds at once. The holding one would put this button in the buffer
    // after the flush, and the reset below would drop it.
    addTitle(VELDialogResources::dialogCancelString(resources()).value_or(""), cancelIcon(),
             VELDialogActionStyleCancel, std::string(kCancelButtonAutomationIdentifier),
             EdgeInsets{}, Action());
  }
  // Emptied so that a second show does not add the same button again.
  lastAddedAction_.reset();
  // A refused show is reported as a cancelled one, so the delegate still hears an end and can let
  // go of what it holds.
  if (!prepareToShow()) return tellDelegateItWent(true);
  revealDialog();
  if (const auto& dialog = dialogView()) {
    Accessibility::post(AccessibilityNotification::LayoutChanged,
                        dialog->accessibilityElementForVoiceOverPresentation());
  }
}

void VELActionSheet::showPointingAtView(const std::shared_ptr<View>& view,
                                        std::uint32_t arrowDirections) {
  showPointingAtView(view, Size{}, arrowDirections);
}

void VELActionSheet::showPointingAtView(const std::shared_ptr<View>& /*view*/, Size /*offset*/,
                                        std::uint32_t /*arrowDirections*/) {
  showWithCancelButton(false);
}

void VELActionSheet::showPointingAtView(const std::shared_ptr<View>& /*view*/, const Rect& /*rect*/,
                                        std::uint32_t /*arrowDirections*/) {
  showWithCancelButton(false);
}

void VELActionSheet::dismiss() {
  dismissWithCancelAction(false);
}

void VELActionSheet::dismissWithCancelAction(bool cancel) {
  // The sheet must outlive the delegate's calls.
  const auto keepAlive = shared_from_this();
  // The views come off in the animation's completion, so the delegate is told when the dismissal
  // starts, not when the slide has ended.
  prepareToDismiss();
  dismissDialog(true);
  tellDelegateItWent(cancel);
}

void VELActionSheet::tellDelegateItWent(bool cancel) {
  // The order matters to VELActionSheetController: it gives up the sheet's hold on it in the
  // second call.
  if (const auto listener = delegate()) {
    listener->actionSheetDidDisappear(*this);
    listener->actionSheetDidDisappear(*this, cancel);
  }
}

void VELActionSheet::reposition() {
  if (dialogView()) dialogView()->setFrame(frameForOnscreenDialog());
}

Rect VELActionSheet::boundsForContainer() const {
  const float statusBar = LMCurrentStatusBarHeight();
  Rect container = bounds();
  // Top and height change by the same amount, so the bottom edge stays put: bounds of 320 by 480
  // with a status bar of 20 give {0, 20, 320, 460}.
  container.origin.y += statusBar;
  container.size.height -= statusBar;
  return container;
}

Rect VELActionSheet::frameForOnscreenDialog() const {
  const Rect container = boundsForContainer();
  // Content taller than the container is cut to it. In bounds 480 high with a container of 460,
  // content of 200 sits at y 280 and content of 600 at y 20, just under the status bar.
  const float height =
      std::min(dialogView()->sizeThatFits(container.size).height, container.height());
  return {0, bounds().height() - height, container.width(), height};
}

Rect VELActionSheet::frameForOffscreenDialog() const {
  const Rect container = boundsForContainer();
  const auto& dialog = dialogView();
  const float height = std::min(dialog->bounds().height(), container.height());
  // The shadow radius is added so that the shadow is out of sight too: height 480 and radius 10
  // give y 490. The dialog keeps its current height here and is not measured again.
  return {0, bounds().height() + dialog->layer().shadowRadius(), container.width(), height};
}

void VELActionSheet::revealDialog() {
  const auto dialog = dialogView();
  if (!dialog) return;
  // Placed without animation, so the slide starts below the edge and not from wherever the dialog
  // was last.
  View::performWithoutAnimation([&] { dialog->setFrame(frameForOffscreenDialog()); });
  const Rect onscreen = frameForOnscreenDialog();
  View::animate(
      showAnimationDuration(), [&] { dialog->setFrame(onscreen); },
      [weakDialog = std::weak_ptr<VELDialogView>(dialog)](bool /*finished*/) {
        if (const auto shown = weakDialog.lock()) shown->flashScrollIndicators();
      });
}

void VELActionSheet::dismissDialog(bool forGood) {
  const auto dialog = dialogView();
  if (!dialog) return;
  const Rect offscreen = frameForOffscreenDialog();
  const std::weak_ptr<View> weakSelf = weak_from_this();
  View::animate(
      hideAnimationDuration(), [&] { dialog->setFrame(offscreen); },
      [weakSelf, forGood](bool /*finished*/) {
        const auto self = std::static_pointer_cast<VELActionSheet>(weakSelf.lock());
        // With forGood false the dialog stays in the sheet, off screen, and revealDialog can bring
        // it back.
        if (!self || !forGood) return;
        if (const auto& shown = self->dialogView()) shown->removeFromSuperview();
        self->removeFromSuperview();
        // Cleared last. A later reveal, reposition or layout finds no dialog and leaves it alone.
        self->setDialogView(nullptr);
      });
}

std::shared_ptr<View> VELActionSheet::containerViewForSnapshotRotation(
    LMSnapshotRotation& /*rotation*/) {
  return shared_from_this();
}

std::shared_ptr<View> VELActionSheet::rotatingViewForSnapshotRotation(
    LMSnapshotRotation& /*rotation*/) {
  return dialogView();
}
