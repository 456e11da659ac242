#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "Shared/SSOAuth/SSOService.h"
#include "platform/core/Error.h"

// The sign-in screens and the error dialog of the signed-in user, supplied by the user
// interface.
class AppUserScreens {
 public:
  // How a flow ended: the identity chosen (none when the user signed out or nobody was
  // chosen) or the error.
  using Result = std::function<void(const std::shared_ptr<SSOIdentity>& identity,
                                    const std::optional<platform::Error>& error)>;

  // A running sign-in or account switch; the signed-in user holds it until it reports.
  class Flow {
   public:
    virtual ~Flow() = default;
  };

  virtual ~AppUserScreens() = default;
  virtual std::shared_ptr<Flow> startSignIn(const std::shared_ptr<SSOService>& service,
                                            Result result) = 0;
  virtual std::shared_ptr<Flow> startSwitchAccount(const std::shared_ptr<SSOService>& service,
                                                   const std::shared_ptr<SSOIdentity>& current,
                                                   Result result) = 0;
  // The toolkit's error dialog with the title.
  virtual void showErrorDialog(const std::string& title) = 0;
};
