#include "Shared/SSOAuth/UI/SSOToolkitSignInScreens.h"

#include "Shared/SSOAuth/UI/SSOSignInViewController.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"

std::shared_ptr<SSOSignInController> SSOToolkitSignInScreens::signInControllerWithConfiguration(
    const std::shared_ptr<SSOConfiguration>& configuration,
    SSOSignInController::Completion completion) {
  return SSOSignInViewController::create(configuration, std::move(completion));
}

void SSOToolkitSignInScreens::showErrorDialog(const std::string& title,
                                              const std::optional<std::string>& subtitle,
                                              std::function<void()> dismissed) {
  const auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  alert->setTitle(title);
  if (subtitle) alert->setSubtitle(*subtitle);
  alert->addTitle(
      VELDialogResources::dialogAcknowledgeString(*VELResources::sharedInstance()).value_or("OK"),
      [dismissed = std::move(dismissed)] {
        if (dismissed) dismissed();
      });
  alert->show();
}
