#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/SSOAuth/SSOResources.h"
#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/UI/SSOAccountSelectorDelegate.h"
#include "Shared/SSOAuth/UI/SSOInterfaceControllerDelegate.h"
#include "platform/ui/Button.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELAlertViewDelegate.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

// Runs the sign-in screens as one flow at a time: sign-in (through the account chooser when
// accounts are known, else straight to a new account), switching and adding accounts, removing
// them, signing out of this app and re-authenticating. The screens sit on a navigation stack of
// its own that it presents; failures show in the toolkit's alert; each flow reports once.
// Flows that show the chooser keep the controller alive until they have reported, so the owner
// may drop it. Main thread only.
class SSOInterfaceController : public SSOAccountSelectorDelegate,
                               public VELAlertViewDelegate,
                               public std::enable_shared_from_this<SSOInterfaceController> {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Identity = std::shared_ptr<SSOIdentity>;
  using SignInBlock =
      std::function<void(const Identity& identity, const std::optional<platform::Error>& error)>;
  using SwitchAccountBlock =
      std::function<void(const Identity& oldIdentity, const Identity& newIdentity,
                         const std::optional<platform::Error>& error)>;

  static constexpr const char* kCloseButtonIdentifier =
      "kSSOAccessibilityIdentifierSignInCloseButton";

  static std::shared_ptr<SSOInterfaceController> create(std::shared_ptr<SSOService> service);
  SSOInterfaceController(PassKey, std::shared_ptr<SSOService> service);
  ~SSOInterfaceController() override;
  SSOInterfaceController(const SSOInterfaceController&) = delete;
  SSOInterfaceController& operator=(const SSOInterfaceController&) = delete;

  const std::shared_ptr<SSOService>& service() const { return service_; }
  std::shared_ptr<SSOInterfaceControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SSOInterfaceControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::any& userObject() const { return userObject_; }
  void setUserObject(std::any object) { userObject_ = std::move(object); }
  bool isCanceling() const { return isCanceling_; }
  const std::shared_ptr<VELUINavigationController>& navigationController() const {
    return navigationController_;
  }
  const std::shared_ptr<VELAlertView>& visibleAlertView() const { return visibleAlertView_; }

  // Entry points.
  void startSignIn(SignInBlock block);
  void startSwitchAccount(const Identity& identity, SwitchAccountBlock block);
  void startAddAccountShowingCancelButton(bool showsCancelButton, SignInBlock callback);
  void reauthenticateIdentity(const Identity& identity, SignInBlock callback);
  void reauthenticateUser(const std::string& userEmail, SignInBlock callback);
  void cancelAndDismissAnimated(bool animated);
  void signInDidCancel() { cancelAndDismissAnimated(true); }

  // What the delegate would answer, else the defaults.
  bool shouldShowCancelButton();
  bool shouldAutorotate();
  bool shouldRequireSignIn();
  std::optional<std::string> titleForAccountSelector();

  void showAlertView(const std::shared_ptr<VELAlertView>& alertView);
  void dismissAlertView();
  void showAlertViewForError(const std::optional<platform::Error>& error, SSOStringID stringID);

  // VELAlertViewDelegate: an alert closed by its own button is no longer the visible one.
  void alertViewDidDisappear(VELAlertView& alertView) override;
  void alertViewDidDisappear(VELAlertView& alertView, bool cancelAction) override;

  // SSOAccountSelectorDelegate.
  void accountSelectorAddAccountButtonDidTap(SSOAccountSelectorViewController& selector,
                                             platform::IndexPath indexPath) override;
  void accountSelectorDidSwitch(SSOAccountSelectorViewController& selector,
                                const Identity& fromIdentity, const Identity& toIdentity,
                                SwitchCompletion completion) override;
  void accountSelectorRemoveIdentity(SSOAccountSelectorViewController& selector,
                                     const Identity& identity, RemoveCallback callback) override;
  void accountSelectorFilterIdentity(SSOAccountSelectorViewController& selector,
                                     const Identity& identity,
                                     const std::shared_ptr<SSOProfile>& profile,
                                     FilterCallback callback) override;
  void accountSelectorDidCancel(SSOAccountSelectorViewController& selector,
                                const Identity& identity) override;
  void accountSelectorWillDismiss(SSOAccountSelectorViewController& selector,
                                  const Identity& selectedIdentity) override;
  void accountSelectorDidCancelIdentityRemoval(SSOAccountSelectorViewController& selector) override;
  void accountSelectorShowAlertView(SSOAccountSelectorViewController& selector,
                                    const std::shared_ptr<VELAlertView>& alertView) override;

 private:
  std::shared_ptr<platform::ViewController> presentingViewController();
  void pushViewController(const std::shared_ptr<platform::ViewController>& viewController);
  void presentSignInViewController(const std::shared_ptr<SSOSignInController>& controller,
                                   bool showsCancelButton);
  void dismissPushedViewControllers(bool animated, const std::vector<Identity>& selected);
  // After a sign-in that ended: the screens go, unless the user already closed them.
  void dismissAfterSignIn(const Identity& identity, const std::optional<platform::Error>& error);
  // Back to the chooser from a sign-in screen pushed over it, if it is still there.
  void popSignInScreen(const std::shared_ptr<platform::ViewController>& screen,
                       SSOAccountSelectorViewController& selector);
  void didDismissPushedViewControllers();
  std::shared_ptr<SSOAccountSelectorViewController> makeAccountSelector(
      const Identity& signedInIdentity);
  // Always answers in a later turn of the main queue.
  void filterIdentity(const Identity& identity, const std::shared_ptr<SSOProfile>& profile,
                      FilterCallback callback);
  void addedAccountFinished(const Identity& identity, const std::optional<platform::Error>& error,
                            bool showsCancelButton, const SignInBlock& callback);
  void finishAddAccount(SSOAccountSelectorViewController& selector, const Identity& newIdentity);
  void invokeCallbackBlocksWithCancelError(const Identity& identity);
  void callSignInBlock(const Identity& identity, const std::optional<platform::Error>& error);
  void callSwitchBlock(const Identity& oldIdentity, const Identity& newIdentity,
                       const std::optional<platform::Error>& error);

  const std::shared_ptr<SSOService> service_;
  std::weak_ptr<SSOInterfaceControllerDelegate> delegate_;
  std::any userObject_;
  std::shared_ptr<VELUINavigationController> navigationController_;
  SignInBlock signInFinishBlock_;
  SwitchAccountBlock switchAccountBlock_;
  std::shared_ptr<SSOInterfaceController> selfRetainer_;
  bool isCanceling_ = false;
  std::weak_ptr<VXTHTTPFetcher> fetcherForTokenRevocation_;
  std::shared_ptr<platform::Button> closeButton_;
  std::shared_ptr<VELAlertView> visibleAlertView_;
  // The screens are up and nothing has asked to take them away yet: a flow that ends without
  // the user closing them (a failure whose dialog was acknowledged) must still remove them.
  bool screensShown_ = false;
};
