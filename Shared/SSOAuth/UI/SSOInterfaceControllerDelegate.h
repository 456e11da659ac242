#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "Shared/SSOAuth/SSOProfile.h"
#include "platform/ui/ViewController.h"

class SSOInterfaceController;

// What the owner of a sign-in interface controller may decide. Every method is optional: an
// empty answer (false from a notice) means "not implemented", and the controller's default
// applies.
class SSOInterfaceControllerDelegate {
 public:
  using Identity = std::shared_ptr<SSOIdentity>;
  // Identity, result (1 accepts, 2 makes the account unselectable, else refuses an added one),
  // error title, error message.
  using FilterCallback = std::function<void(const Identity& identity, int result,
                                            const std::optional<std::string>& errorTitle,
                                            const std::optional<std::string>& errorMessage)>;

  virtual ~SSOInterfaceControllerDelegate() = default;

  // Presents and dismisses the screens; null also falls back to the key window's root.
  virtual std::optional<std::shared_ptr<platform::ViewController>>
  presentingViewControllerForInterfaceController(SSOInterfaceController& /*controller*/) {
    return std::nullopt;
  }
  virtual bool interfaceControllerPushViewController(
      SSOInterfaceController& /*controller*/,
      const std::shared_ptr<platform::ViewController>& /*viewController*/) {
    return false;
  }
  // Removes the screens, told the selected accounts.
  virtual bool interfaceControllerDismissPushedViewControllersSelectingAccounts(
      SSOInterfaceController& /*controller*/, const std::vector<Identity>& /*selectedAccounts*/,
      bool /*animated*/) {
    return false;
  }
  virtual bool interfaceControllerDismissPushedViewControllers(
      SSOInterfaceController& /*controller*/) {
    return false;
  }
  virtual bool interfaceControllerDidDismissPushedViewControllers(
      SSOInterfaceController& /*controller*/) {
    return false;
  }
  virtual std::optional<bool> interfaceControllerShouldDisplayCancelButton(
      SSOInterfaceController& /*controller*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> interfaceControllerShouldAllowRotation(
      SSOInterfaceController& /*controller*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> interfaceControllerShouldRequireSignIn(
      SSOInterfaceController& /*controller*/) {
    return std::nullopt;
  }
  // Empty: no header.
  virtual std::optional<std::string> interfaceControllerTitleForAccountsList(
      SSOInterfaceController& /*controller*/) {
    return std::nullopt;
  }
  virtual bool interfaceControllerShouldFilterIdentity(
      SSOInterfaceController& /*controller*/, const Identity& /*identity*/,
      const std::shared_ptr<SSOProfile>& /*profile*/, const FilterCallback& /*callback*/) {
    return false;
  }
};
