#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOConfiguration.h"
#include "Shared/SSOAuth/SSOSignInController.h"

// What the sign-in service shows: the screens come from the user interface, which installs them.
class SSOSignInScreens {
 public:
  virtual ~SSOSignInScreens() = default;

  // A new embedded sign-in screen for the configuration; it calls completion once when it ends.
  virtual std::shared_ptr<SSOSignInController> signInControllerWithConfiguration(
      const std::shared_ptr<SSOConfiguration>& configuration,
      SSOSignInController::Completion completion) = 0;
  // An error dialog with one acknowledge button; dismissed runs once it has gone, closed by the
  // user or taken away with the screen it was over.
  virtual void showErrorDialog(const std::string& title, const std::optional<std::string>& subtitle,
                               std::function<void()> dismissed) = 0;
};
