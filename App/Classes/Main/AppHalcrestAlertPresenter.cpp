/*
 * Builds the saving-error alert with a cancel and a retry button, and listens for its dismissal so
 * that either way of cancelling reaches the same function.
 */
#include "App/Classes/Main/AppHalcrestAlertPresenter.h"

#include <utility>

#include "App/Classes/UI/AppResources.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

void AppHalcrestAlertPresenter::showSettingsSavingError(std::function<void()> cancel,
                                                        std::function<void()> retry) {
  auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  alert->setTitle(AppLocalizedString("HALCREST_SETTINGS_SAVING_ERROR"));
  // Its buttons dismiss it without a cancel: a cancel is the alert going unanswered.
  dismissals_.listen(*alert, [cancel](bool cancelAction) {
    if (cancelAction && cancel) cancel();
  });
  // The listener above has taken its own copy of cancel; moving it any earlier would leave that
  // copy empty.
  alert->addTitle(AppLocalizedString("HALCREST_CANCEL_BUTTON"),
                  VELModalView::Action(std::move(cancel)));
  alert->addTitle(AppLocalizedString("HALCREST_RETRY_BUTTON"),
                  VELModalView::Action(std::move(retry)));
  alert->setKeyRoles({VELAlertView::KeyRole::Cancel, VELAlertView::KeyRole::TryAgain});
  alert->show();
}
