/*
 * Supplies the sign-in service with a web sign-in screen and an error dialog. The dialog reports
 * its end through a dismissal listener rather than through its button, so the caller hears of it
 * whichever way it closes.
 */
#include "Shared/SSOAuth/UI/SSOToolkitSignInScreens.h"

#include <utility>

#include "Shared/SSOAuth/UI/SSOSignInViewController.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"

std::shared_ptr<SSOSignInController> SSOToolkitSignInScreens::signInControllerWithConfiguration(
    const std::shared_ptr<SSOConfiguration>& configuration,
    SSOSignInController::Completion completion) {
  return SSOSignInViewController::create(configuration, std::move(completion));
}

SSOToolkitSignInScreens::SSOToolkitSignInScreens() = default;
SSOToolkitSignInScreens::~SSOToolkitSignInScreens() = default;

void SSOToolkitSignInScreens::showErrorDialog(const std::string& title,
                                              const std::optional<std::string>& subtitle,
                                              std::function<void()> dismissed) {
  const auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  alert->setTitle(title);
  if (subtitle) alert->setSubtitle(*subtitle);
  // However the dialog goes: one cancelled with the screen it was over must not leave the
  // sign-in waiting for a press that can no longer come.
  dismissals_.listen(*alert, [dismissed = std::move(dismissed)](bool) {
    if (dismissed) dismissed();
  });
  // The button's own action is empty because the listener above already runs the callback; calling
  // it here as well would report one press twice. The label falls back to OK when the resources
  // have no string.
  alert->addTitle(
      VELDialogResources::dialogAcknowledgeString(*VELResources::sharedInstance()).value_or("OK"),
      [] {});
  alert->show();
}
