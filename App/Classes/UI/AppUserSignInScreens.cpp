/*
 * Runs sign-in and account switching through the sign-in library's interface controller and passes
 * the outcome to the caller's Result. Each start makes a new controller and returns it wrapped in
 * a Flow.
 */
#include "App/Classes/UI/AppUserSignInScreens.h"

#include "Shared/SSOAuth/UI/SSOInterfaceController.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

namespace {

// A running flow: the interface controller that shows it.
struct InterfaceFlow : AppUserScreens::Flow {
  explicit InterfaceFlow(std::shared_ptr<SSOInterfaceController> controller)
      : controller(std::move(controller)) {}
  // Shared ownership: whoever keeps the returned flow keeps the controller alive.
  std::shared_ptr<SSOInterfaceController> controller;
};

}  // namespace

std::shared_ptr<AppUserScreens::Flow> AppUserSignInScreens::startSignIn(
    const std::shared_ptr<SSOService>& service, Result result) {
  auto flow = std::make_shared<InterfaceFlow>(SSOInterfaceController::create(service));
  // The callback owns the moved Result, so it does not depend on this function's parameter, which
  // is gone after the return.
  flow->controller->startSignIn(
      [result = std::move(result)](const auto& identity, const auto& error) {
        result(identity, error);
      });
  return flow;
}

std::shared_ptr<AppUserScreens::Flow> AppUserSignInScreens::startSwitchAccount(
    const std::shared_ptr<SSOService>& service, const std::shared_ptr<SSOIdentity>& current,
    Result result) {
  auto flow = std::make_shared<InterfaceFlow>(SSOInterfaceController::create(service));
  // This callback reports one more value than sign-in does; the first is dropped, so the caller
  // gets the same identity and error pair from both flows.
  flow->controller->startSwitchAccount(
      current, [result = std::move(result)](const auto&, const auto& identity, const auto& error) {
        result(identity, error);
      });
  return flow;
}

void AppUserSignInScreens::showErrorDialog(const std::string& title) {
  const auto dialog = VELAlertView::errorDialog();
  dialog->setTitle(title);
  dialog->show();
}
