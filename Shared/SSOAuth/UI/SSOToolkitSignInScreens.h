#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOSignInScreens.h"
#include "ui-toolkit/dialogs/VELAlertViewDismissals.h"

// The sign-in service's screens on the toolkit: the embedded web screen and the toolkit's error
// dialog. The app installs one in its sign-in service.
class SSOToolkitSignInScreens : public SSOSignInScreens {
 public:
  SSOToolkitSignInScreens();
  ~SSOToolkitSignInScreens() override;

  std::shared_ptr<SSOSignInController> signInControllerWithConfiguration(
      const std::shared_ptr<SSOConfiguration>& configuration,
      SSOSignInController::Completion completion) override;
  void showErrorDialog(const std::string& title, const std::optional<std::string>& subtitle,
                       std::function<void()> dismissed) override;

 private:
  VELAlertViewDismissals dismissals_;
};
