/*
 * Supplies the open-in-app flow with its two pieces of interface: a menu whose choices go to the
 * delegate, and an error alert with one button.
 */
#include "app-interop/VSHPlatformOpenInAppPresenter.h"

#include "app-interop/VSHPlatformActionSheet.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

std::shared_ptr<VSHActionSheet> VSHPlatformOpenInAppPresenter::actionSheetWithTitle(
    const std::string& title, std::weak_ptr<VSHActionSheetDelegate> delegate) {
  return VSHPlatformActionSheet::create(title, std::move(delegate));
}

void VSHPlatformOpenInAppPresenter::showAlert(const std::string& title, const std::string& message,
                                              const std::string& buttonTitle) {
  const auto alert = VELAlertView::dialog();
  alert->setTitle(title);
  alert->setSubtitle(message);
  // The empty action is enough because the alert reports an error and nobody waits for an answer.
  alert->addTitleWithCancelAction(buttonTitle, [] {});
  alert->show();
}
