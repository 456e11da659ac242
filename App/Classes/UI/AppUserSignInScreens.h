#pragma once

#include <memory>
#include <string>

#include "App/Classes/App/AppUserScreens.h"

// The signed-in user's screens: the sign-in library's interface controller for sign-in and
// account switch, and the toolkit's error dialog.
class AppUserSignInScreens : public AppUserScreens {
 public:
  std::shared_ptr<Flow> startSignIn(const std::shared_ptr<SSOService>& service,
                                    Result result) override;
  std::shared_ptr<Flow> startSwitchAccount(const std::shared_ptr<SSOService>& service,
                                           const std::shared_ptr<SSOIdentity>& current,
                                           Result result) override;
  void showErrorDialog(const std::string& title) override;
};
