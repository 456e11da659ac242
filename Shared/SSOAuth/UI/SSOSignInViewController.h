#pragma once

#include <memory>
#include <vector>

#include "Shared/SSOAuth/SSOConfiguration.h"
#include "Shared/SSOAuth/SSOCookieManager.h"
#include "Shared/SSOAuth/SSOSignInController.h"
#include "Shared/SSOAuth/UI/SSOSignInActivityIndicator.h"
#include "oauth2/UI/VXTOAuth2ViewControllerTouch.h"
#include "platform/core/NotificationToken.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// The embedded web screen in which the user signs in to the account system: the OAuth 2 web
// screen set up from the sign-in configuration with the library's client and the account-login
// scope, the web page as its whole view and an activity indicator in its bar. The sign-in
// interface controller removes it; it never pops itself.
class SSOSignInViewController : public VXTOAuth2ViewControllerTouch,
                                public VELUIViewController,
                                public SSOSignInController {
 public:
  using Completion = SSOSignInController::Completion;

  static std::shared_ptr<SSOSignInViewController> create(
      const std::shared_ptr<SSOConfiguration>& configuration, Completion completion);
  explicit SSOSignInViewController(PassKey);

  const std::shared_ptr<SSOSignInActivityIndicator>& activityIndicator() const {
    return activityIndicator_;
  }
  const std::shared_ptr<SSOCookieManager>& cookieManager() const { return cookieManager_; }

  // SSOSignInController.
  std::shared_ptr<SSOVXTOAuth2SignIn> signIn() const override;
  void beginSignIn() override;

  // VXTOAuth2ViewControllerTouch.
  void popView() override {}
  void swapOutCookies() override;
  void swapInCookies() override;
  void loadView() override;
  void viewDidLoad() override {}
  bool shouldAutorotateToInterfaceOrientation(
      platform::InterfaceOrientation orientation) const override;

  // VELUIViewController.
  std::optional<bool> extendsToTopEdge() const override { return false; }

 private:
  void setUp(const std::shared_ptr<SSOConfiguration>& configuration);

  std::shared_ptr<SSOSignInActivityIndicator> activityIndicator_;
  std::shared_ptr<SSOCookieManager> cookieManager_;
  std::vector<platform::NotificationToken> observers_;
};
