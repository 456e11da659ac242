/*
 * Turns VELAction values into sheet buttons and shows the sheet in the form that suits the device.
 * The factory creates the controller, then initWithMessage picks the sheet and makes the
 * controller its delegate; addAction fills it, and present or showPointingAtView shows it. From
 * then on controller and sheet own each other through the user object, until the second
 * actionSheetDidDisappear breaks the cycle.
 */
#include "ui-toolkit/dialogs/VELActionSheetController.h"

#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/dialogs/VELPopoverActionSheet.h"

using namespace platform;

namespace {

std::int32_t buttonStyle(VELAction::Style style) {
  switch (style) {
    case VELAction::StyleCancel:
      return VELDialogActionStyleCancel;
    case VELAction::StyleDestructive:
      return VELDialogActionStyleDestructive;
    case VELAction::StyleDefault:
      break;
  }
  return VELDialogActionStyleDefault;
}

}  // namespace

std::shared_ptr<VELActionSheetController> VELActionSheetController::actionSheetController(
    std::optional<std::string> message) {
  // Done in two steps, since weak_from_this() is still empty inside a constructor and setDelegate
  // needs it.
  auto controller = std::make_shared<VELActionSheetController>(PassKey{});
  controller->initWithMessage(std::move(message));
  return controller;
}

void VELActionSheetController::initWithMessage(std::optional<std::string> message) {
  // A pad points at the source with a popover; a phone's sheet rises from the bottom.
  if (VELIsPadIdiom()) {
    actionSheet_ = VELPopoverActionSheet::popoverActionSheet();
  } else {
    actionSheet_ = VELActionSheet::actionSheet();
  }
  actionSheet_->setDelegate(weak_from_this());
  if (message) actionSheet_->addMessage(std::move(*message));
}

void VELActionSheetController::addAction(const VELAction& action) {
  const std::int32_t style = buttonStyle(action.style());
  // The block owns a copy of the action, so the handler outlives the caller's object. With an
  // empty handler the block does nothing.
  VELModalView::Action block = [action] {
    if (action.handler()) action.handler()(action);
  };
  // An icon on the action takes the place of the sheet's cancel or delete icon; the style is
  // passed on all the same.
  if (action.iconImage()) {
    actionSheet_->addTitle(action.title(), action.iconImage(), style, action.automationIdentifier(),
                           std::move(block));
  } else if (style == VELDialogActionStyleCancel) {
    actionSheet_->addTitleWithCancelAction(action.title(), action.automationIdentifier(),
                                           std::move(block));
  } else if (style == VELDialogActionStyleDestructive) {
    actionSheet_->addTitleWithDestructiveAction(action.title(), action.automationIdentifier(),
                                                std::move(block));
  } else {
    actionSheet_->addTitle(action.title(), style, action.automationIdentifier(), std::move(block));
  }
  actions_.push_back(action);
}

void VELActionSheetController::present() {
  // Has to come before the show: a sheet that refuses to appear reports its end from inside the
  // show call, and a user object set after that would leave the cycle unbroken.
  actionSheet_->setUserObject(shared_from_this());
  if (VELIsPadIdiom()) {
    actionSheet_->showPointingAtView(sourceView_, offset_, permittedArrowDirections_);
  } else {
    // No cancel button is added here, so on a phone one appears if the caller added a cancel
    // action.
    actionSheet_->showWithCancelButton(false);
  }
}

void VELActionSheetController::showPointingAtView(const std::shared_ptr<View>& view,
                                                  std::uint32_t arrowDirections) {
  actionSheet_->setUserObject(shared_from_this());
  if (VELIsPadIdiom()) {
    actionSheet_->showPointingAtView(view, arrowDirections);
  } else {
    actionSheet_->showWithCancelButton(false);
  }
}

bool VELActionSheetController::actionSheetDidDisappear(VELActionSheet& /*actionSheet*/) {
  if (const auto listener = delegate()) listener->actionSheetDidDisappear(*this);
  return true;
}

bool VELActionSheetController::actionSheetDidDisappear(VELActionSheet& actionSheet,
                                                       bool cancelAction) {
  // The sheet may hold the last reference to this controller.
  const auto keepAlive = shared_from_this();
  if (const auto listener = delegate()) listener->actionSheetDidDisappear(*this, cancelAction);
  actionSheet.setUserObject(nullptr);
  return true;
}
