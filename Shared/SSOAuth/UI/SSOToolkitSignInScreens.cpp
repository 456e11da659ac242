#include "Shared/SSOAuth/UI/SSOToolkitSignInScreens.h"

#include <utility>

#include "Shared/SSOAuth/UI/SSOSignInViewController.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELAlertViewDelegate.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"

std::shared_ptr<SSOSignInController> SSOToolkitSignInScreens::signInControllerWithConfiguration(
    const std::shared_ptr<SSOConfiguration>& configuration,
    SSOSignInController::Completion completion) {
  return SSOSignInViewController::create(configuration, std::move(completion));
}

// Runs the flow's continuation once, however the dialog goes: a dialog cancelled with the screen
// it was over must not leave the sign-in waiting for a press that can no longer come.
class SSOToolkitSignInScreens::DismissalListener : public VELAlertViewDelegate {
 public:
  explicit DismissalListener(std::function<void()> dismissed) : dismissed_(std::move(dismissed)) {}
  using VELAlertViewDelegate::alertViewDidDisappear;
  void alertViewDidDisappear(VELAlertView&) override {
    if (const auto run = std::exchange(dismissed_, nullptr)) run();
  }
  bool hasRun() const { return !dismissed_; }

 private:
  std::function<void()> dismissed_;
};

SSOToolkitSignInScreens::SSOToolkitSignInScreens() = default;
SSOToolkitSignInScreens::~SSOToolkitSignInScreens() = default;

void SSOToolkitSignInScreens::showErrorDialog(const std::string& title,
                                              const std::optional<std::string>& subtitle,
                                              std::function<void()> dismissed) {
  const auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  alert->setTitle(title);
  if (subtitle) alert->setSubtitle(*subtitle);
  // The alert holds its delegate weakly.
  std::erase_if(listeners_, [](const auto& listener) { return listener->hasRun(); });
  listeners_.push_back(std::make_shared<DismissalListener>(std::move(dismissed)));
  alert->setDelegate(listeners_.back());
  alert->addTitle(
      VELDialogResources::dialogAcknowledgeString(*VELResources::sharedInstance()).value_or("OK"),
      [] {});
  alert->show();
}
