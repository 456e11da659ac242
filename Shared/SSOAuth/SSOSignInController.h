#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Shared/SSOAuth/SSOVXTOAuth2SignIn.h"
#include "oauth2/VXTOAuth2Authentication.h"
#include "platform/core/Error.h"

// The embedded sign-in screen as the sign-in service drives it: a web page that runs one
// sign-in and reports once.
class SSOSignInController {
 public:
  using Completion =
      std::function<void(SSOSignInController& controller,
                         const std::shared_ptr<VXTOAuth2Authentication>& authentication,
                         const std::optional<platform::Error>& error)>;

  virtual ~SSOSignInController() = default;

  // The sign-in the screen runs.
  virtual std::shared_ptr<SSOVXTOAuth2SignIn> signIn() const = 0;
  // Starts the sign-in once the advice asks for the embedded page.
  virtual void beginSignIn() = 0;
};
