/*
 * Runs the account screens for sign-in, switching, adding and re-authentication, between the
 * service that does the work and a delegate that may take over showing, dismissing and filtering.
 * With accounts present, sign-in and switching store a finish block, make the controller hold
 * itself and show the chooser. The chooser's requests come back to the accountSelector methods,
 * which dismiss the screens, call the stored block and release the controller. Adding an account
 * directly and re-authenticating store no block: the caller's callback travels with the service
 * request, and the controller is held only weakly.
 */
#include "Shared/SSOAuth/UI/SSOInterfaceController.h"

#include <algorithm>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOResources.h"
#include "Shared/SSOAuth/UI/SSOAccountSelectorViewController.h"
#include "Shared/SSOAuth/UI/SSOSignInViewController.h"
#include "internal/SSOUISupport.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/net/UrlError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using sso_auth_ui::text;

namespace {

// Every other result counts as a refusal and leads to an alert with the filter's title and
// message.
constexpr int kFilterAccepted = 1;

bool isCancel(const std::optional<platform::Error>& error) {
  return error && SSOError::isCanceledError(*error);
}

// No account gives an empty list and not a list holding null, so the delegate can use each entry
// without a check.
std::vector<std::shared_ptr<SSOIdentity>> selection(const std::shared_ptr<SSOIdentity>& identity) {
  if (!identity) return {};
  return {identity};
}

}  // namespace

std::shared_ptr<SSOInterfaceController> SSOInterfaceController::create(
    std::shared_ptr<SSOService> service) {
  return std::make_shared<SSOInterfaceController>(PassKey(), std::move(service));
}

SSOInterfaceController::SSOInterfaceController(PassKey, std::shared_ptr<SSOService> service)
    : service_(std::move(service)) {
  // The rest of the class uses the service without a null check, so a missing one has to stop
  // here.
  PLATFORM_ASSERT(service_ != nullptr, "An SSOService is required.");
}

SSOInterfaceController::~SSOInterfaceController() = default;

// Entry points

void SSOInterfaceController::startSignIn(SignInBlock block) {
  // Captures the service and not the controller, since the block can still be called after the
  // controller has gone. The account is marked as selected first, so the caller's block already
  // sees it as the chosen one.
  const auto wrapped = [service = service_, block = std::move(block)](
                           const Identity& identity, const std::optional<platform::Error>& error) {
    if (identity && !error) service->markIdentityAsSelected(*identity);
    if (block) block(identity, error);
  };
  // Without accounts the chooser would have nothing to offer, so the sign-in screen comes
  // directly. This path does not make the controller hold itself: the caller must keep it, or the
  // screen will not be presented.
  if (service_->identities().empty()) {
    startAddAccountShowingCancelButton(true, wrapped);
    return;
  }
  signInFinishBlock_ = wrapped;
  // A deliberate cycle that keeps the controller alive while the chooser is up, even if the caller
  // drops it. callSignInBlock breaks it, so every way out of the chooser must end there.
  selfRetainer_ = shared_from_this();
  pushViewController(makeAccountSelector(nullptr));
}

void SSOInterfaceController::startSwitchAccount(const Identity& identity,
                                                SwitchAccountBlock block) {
  PLATFORM_ASSERT(identity != nullptr,
                  "startSwitchAccount:completed: should always be called with a valid identity.");
  switchAccountBlock_ = [service = service_, block = std::move(block)](
                            const Identity& oldIdentity, const Identity& newIdentity,
                            const std::optional<platform::Error>& error) {
    // Marks change only on a real switch. From A to B unmarks A and then marks B; from A to
    // nothing only unmarks A; from A to A leaves the marks alone.
    if (!error && oldIdentity != newIdentity) {
      if (oldIdentity) service->markIdentityAsUnselected(*oldIdentity);
      if (newIdentity) service->markIdentityAsSelected(*newIdentity);
    }
    if (block) block(oldIdentity, newIdentity, error);
  };
  // Held until callSwitchBlock releases it, as with sign-in.
  selfRetainer_ = shared_from_this();
  pushViewController(makeAccountSelector(identity));
}

// The account passed here also tells the flows apart later: null means sign-in, and
// finishAddAccount picks the stored block by it.
std::shared_ptr<SSOAccountSelectorViewController> SSOInterfaceController::makeAccountSelector(
    const Identity& signedInIdentity) {
  return SSOAccountSelectorViewController::create(
      service_, shouldShowCancelButton(), shouldAutorotate(), shouldRequireSignIn(),
      titleForAccountSelector(), signedInIdentity, shared_from_this());
}

void SSOInterfaceController::startAddAccountShowingCancelButton(bool showsCancelButton,
                                                                SignInBlock callback) {
  // The service keeps these handlers while sign-in runs; a weak pointer stops them from extending
  // the controller's life.
  std::weak_ptr<SSOInterfaceController> weakSelf = shared_from_this();
  service_->signInWithController(
      [weakSelf, showsCancelButton](const std::shared_ptr<SSOSignInController>& controller) {
        if (const auto self = weakSelf.lock())
          self->presentSignInViewController(controller, showsCancelButton);
      },
      [weakSelf, showsCancelButton, callback](const Identity& identity,
                                              const std::optional<platform::Error>& error) {
        // The callback runs even when the controller has gone, but then without the filter and
        // without any dismissal.
        if (const auto self = weakSelf.lock())
          self->addedAccountFinished(identity, error, showsCancelButton, callback);
        else if (callback)
          callback(identity, error);
      });
}

void SSOInterfaceController::addedAccountFinished(const Identity& identity,
                                                  const std::optional<platform::Error>& error,
                                                  bool showsCancelButton,
                                                  const SignInBlock& callback) {
  // A failure skips the filter, and the screens are told to go before the caller hears of it.
  if (error) {
    dismissAfterSignIn(identity, error);
    if (callback) callback(identity, error);
    return;
  }
  // Filtering answers later, so the handler must hold the controller until then.
  const auto self = shared_from_this();
  filterIdentity(identity, nullptr,
                 [self, showsCancelButton, callback](const Identity& filtered, int result,
                                                     const std::optional<std::string>& title,
                                                     const std::optional<std::string>& message) {
                   if (result == kFilterAccepted) {
                     self->dismissPushedViewControllers(true, selection(filtered));
                     if (callback) callback(filtered, std::nullopt);
                     return;
                   }
                   // A refused account does not reach the caller. The screens close, the alert
                   // explains why, and a new sign-in starts with the same callback, which repeats
                   // until an account is accepted or an attempt ends in an error.
                   self->dismissPushedViewControllers(false, {});
                   const auto alert = VELAlertView::errorDialog();
                   alert->setTitle(title.value_or(""));
                   alert->setSubtitle(message.value_or(""));
                   self->showAlertView(alert);
                   self->startAddAccountShowingCancelButton(showsCancelButton, callback);
                 });
}

// The result goes straight to the callback, without the account filter and without marking the
// account as selected here. The callback runs even if the controller has gone; only the dismissal
// is skipped then.
void SSOInterfaceController::reauthenticateIdentity(const Identity& identity,
                                                    SignInBlock callback) {
  std::weak_ptr<SSOInterfaceController> weakSelf = shared_from_this();
  service_->reauthenticateIdentity(
      identity,
      [weakSelf](const std::shared_ptr<SSOSignInController>& controller) {
        if (const auto self = weakSelf.lock()) self->presentSignInViewController(controller, true);
      },
      [weakSelf, callback](const Identity& result, const std::optional<platform::Error>& error) {
        if (const auto self = weakSelf.lock()) self->dismissAfterSignIn(result, error);
        if (callback) callback(result, error);
      });
}

// Works like reauthenticateIdentity, for callers that have only an e-mail and no identity object.
void SSOInterfaceController::reauthenticateUser(const std::string& userEmail,
                                                SignInBlock callback) {
  std::weak_ptr<SSOInterfaceController> weakSelf = shared_from_this();
  service_->reauthenticateUser(
      userEmail,
      [weakSelf](const std::shared_ptr<SSOSignInController>& controller) {
        if (const auto self = weakSelf.lock()) self->presentSignInViewController(controller, true);
      },
      [weakSelf, callback](const Identity& result, const std::optional<platform::Error>& error) {
        if (const auto self = weakSelf.lock()) self->dismissAfterSignIn(result, error);
        if (callback) callback(result, error);
      });
}

// Success and real failures always dismiss. A cancel dismisses only while screensShown_ is set, so
// a cancel that follows a finished dismissal does not send the delegate a second one.
void SSOInterfaceController::dismissAfterSignIn(const Identity& identity,
                                                const std::optional<platform::Error>& error) {
  // A cancel normally means the user closed the screens; one that ends a failure dialog does
  // not, and the screens must not stay behind with nothing left to close them.
  if (!isCancel(error) || screensShown_) dismissPushedViewControllers(true, selection(identity));
}

void SSOInterfaceController::cancelAndDismissAnimated(bool animated) {
  // Dismissing can drop the stack and with it the last owner of this controller, so it is held
  // until the method returns.
  const auto self = shared_from_this();
  dismissAlertView();
  isCanceling_ = true;
  dismissPushedViewControllers(animated, {});
  isCanceling_ = false;
}

// Delegate answers

bool SSOInterfaceController::shouldShowCancelButton() {
  const auto delegate = this->delegate();
  // The delegate may leave the question open by returning no value, which gives the same default
  // as having no delegate.
  return delegate ? delegate->interfaceControllerShouldDisplayCancelButton(*this).value_or(true)
                  : true;
}

bool SSOInterfaceController::shouldAutorotate() {
  const auto delegate = this->delegate();
  return delegate ? delegate->interfaceControllerShouldAllowRotation(*this).value_or(true) : true;
}

bool SSOInterfaceController::shouldRequireSignIn() {
  const auto delegate = this->delegate();
  const bool configured = service_->configuration()->requiresSignIn();
  // Here the default comes from the service's configuration and not from a fixed value.
  return delegate ? delegate->interfaceControllerShouldRequireSignIn(*this).value_or(configured)
                  : configured;
}

std::optional<std::string> SSOInterfaceController::titleForAccountSelector() {
  const auto delegate = this->delegate();
  return delegate ? delegate->interfaceControllerTitleForAccountsList(*this) : std::nullopt;
}

// Screens

std::shared_ptr<platform::ViewController> SSOInterfaceController::presentingViewController() {
  if (const auto delegate = this->delegate()) {
    // Both no answer and an answer holding null fall through to the root controller of the key
    // window.
    if (auto answer = delegate->presentingViewControllerForInterfaceController(*this);
        answer && *answer)
      return *answer;
  }
  const auto application = platform::Application::shared();
  const auto window = application ? application->keyWindow() : nullptr;
  // Null when there is no application or key window; pushViewController asserts on that.
  return window ? window->rootViewController() : nullptr;
}

void SSOInterfaceController::pushViewController(
    const std::shared_ptr<platform::ViewController>& viewController) {
  // Set before the delegate is asked, so that screens shown by the delegate count for
  // dismissAfterSignIn as well.
  screensShown_ = true;
  // When the delegate takes the screen, navigationController_ stays as it is, often empty. Code
  // that needs the stack later must allow for that, as popSignInScreen does.
  if (const auto delegate = this->delegate();
      delegate && delegate->interfaceControllerPushViewController(*this, viewController))
    return;
  // A later screen joins the stack already shown, for example sign-in on top of the chooser; only
  // the first one is presented modally.
  if (navigationController_) {
    navigationController_->pushViewController(viewController, true);
    return;
  }
  navigationController_ = VELUINavigationController::create(viewController);
  const auto screen = platform::Screen::main();
  // On a tablet the screens appear as a form sheet and not over the full screen.
  if (screen && screen->idiom() == platform::UserInterfaceIdiom::Pad) {
    navigationController_->setWantsFullScreenLayout(false);
    navigationController_->setEdgesForExtendedLayout(platform::ExtendedLayoutEdgeNone);
    navigationController_->setModalPresentationStyle(platform::ModalPresentationStyle::FormSheet);
  } else {
    navigationController_->setWantsFullScreenLayout(true);
  }
  const auto presenter = presentingViewController();
  PLATFORM_ASSERT(presenter != nullptr, "The sign-in screens need a controller to present them.");
  presenter->presentViewController(navigationController_, true);
}

void SSOInterfaceController::presentSignInViewController(
    const std::shared_ptr<SSOSignInController>& controller, bool showsCancelButton) {
  // The service hands over a general sign-in controller; only one that is also this kind of view
  // controller can be shown, so the cast is checked.
  const auto screen = std::dynamic_pointer_cast<SSOSignInViewController>(controller);
  PLATFORM_ASSERT(screen != nullptr, "The sign-in screen must be a view controller.");
  // The delegate can remove the button but not add it: a caller that passes false, as the
  // chooser's add-account path does, never gets one.
  if (showsCancelButton && shouldShowCancelButton()) {
    auto& resources = SSOResources::resources();
    closeButton_ = platform::Button::make(platform::ButtonType::Custom);
    closeButton_->setAccessibilityLabel(text(kSSOAuthButtonCancel));
    closeButton_->setAccessibilityIdentifier(kCloseButtonIdentifier);
    closeButton_->setImage(resources.closeImage(), platform::ControlStateNormal);
    closeButton_->setImage(resources.closeHighlightImage(), platform::ControlStateHighlighted);
    // The controller keeps the button and the button keeps this handler, so a strong capture would
    // tie them together for good.
    std::weak_ptr<SSOInterfaceController> weakSelf = shared_from_this();
    closeButton_->addHandler(
        [weakSelf](platform::Control&) {
          if (const auto self = weakSelf.lock()) self->signInDidCancel();
        },
        platform::ControlEventTouchUpInside);
    closeButton_->sizeToFit();
    screen->navigationItem.get()->setLeftBarButtonItem(
        std::make_shared<platform::BarButtonItem>(closeButton_));
  }
  pushViewController(screen);
}

void SSOInterfaceController::dismissPushedViewControllers(bool animated,
                                                          const std::vector<Identity>& selected) {
  const auto self = shared_from_this();
  // Cleared at the start, so a cancel that arrives while the screens are still going does not
  // dismiss them again.
  screensShown_ = false;
  if (const auto delegate = this->delegate()) {
    // The call with the selected accounts comes first, and the plain one is made only if that
    // returns false. A delegate that handles the first is not asked twice.
    if (delegate->interfaceControllerDismissPushedViewControllersSelectingAccounts(*this, selected,
                                                                                   animated) ||
        delegate->interfaceControllerDismissPushedViewControllers(*this)) {
      // The owner took the screens away: the stack (which holds the chooser, and through it
      // this controller) goes too.
      navigationController_.reset();
      didDismissPushedViewControllers();
      return;
    }
  }
  // Nothing of ours is on show, yet the delegate is still told that dismissal is over, so it can
  // count on that call on each path.
  if (!navigationController_) {
    didDismissPushedViewControllers();
    return;
  }
  // The stack is remembered because an animated dismissal ends later. If a new flow has set
  // another stack by then, the pointers differ and the new one is left in place.
  const auto navigation = navigationController_;
  const auto finish = [self, navigation] {
    self->didDismissPushedViewControllers();
    if (self->navigationController_ == navigation) self->navigationController_.reset();
  };
  // A stack that is no longer presented has nothing to dismiss, so the closing steps run at once.
  if (!navigation->presentingViewController()) {
    finish();
    return;
  }
  navigation->dismissViewController(animated, finish);
}

void SSOInterfaceController::didDismissPushedViewControllers() {
  if (const auto delegate = this->delegate())
    delegate->interfaceControllerDidDismissPushedViewControllers(*this);
}

// Alerts

void SSOInterfaceController::showAlertView(const std::shared_ptr<VELAlertView>& alertView) {
  // Without this check, showing the current alert again would first dismiss it.
  if (alertView == visibleAlertView_) return;
  dismissAlertView();
  visibleAlertView_ = alertView;
  alertView->setDelegate(std::static_pointer_cast<VELAlertViewDelegate>(shared_from_this()));
  alertView->show();
}

void SSOInterfaceController::alertViewDidDisappear(VELAlertView& alertView) {
  // A replaced alert can disappear after its successor has been stored; the comparison keeps that
  // late call from clearing the new one.
  if (visibleAlertView_.get() == &alertView) visibleAlertView_.reset();
}

void SSOInterfaceController::alertViewDidDisappear(VELAlertView& alertView, bool /*cancelAction*/) {
  alertViewDidDisappear(alertView);
}

void SSOInterfaceController::dismissAlertView() {
  if (!visibleAlertView_) return;
  // Moved out before dismissing, so that if dismiss() leads to alertViewDidDisappear, the member
  // is already empty and the alert stays alive through the call.
  const auto alert = std::move(visibleAlertView_);
  visibleAlertView_.reset();
  alert->dismiss();
}

void SSOInterfaceController::showAlertViewForError(const std::optional<platform::Error>& error,
                                                   SSOStringID stringID) {
  if (!error) return;
  const auto alert = VELAlertView::errorDialog();
  alert->setTitle(text(stringID));
  // Server status and network errors get fixed texts of their own; any other error shows its own
  // description under the same title.
  if (error->domain() == kVXTHTTPFetcherStatusDomain)
    alert->setSubtitle(text(kSSOAuthErrorServer));
  else if (error->domain() == platform::UrlError::kDomain)
    alert->setSubtitle(text(kSSOAuthErrorNetworkError));
  else
    alert->setSubtitle(error->localizedDescription());
  showAlertView(alert);
}

// Results

void SSOInterfaceController::filterIdentity(const Identity& identity,
                                            const std::shared_ptr<SSOProfile>& profile,
                                            FilterCallback callback) {
  const auto self = shared_from_this();
  // Always goes through the main queue, even with no delegate to ask, so the callback never runs
  // before filterIdentity has returned.
  platform::DispatchQueue::main()->async([self, identity, profile, callback] {
    const auto delegate = self->delegate();
    // With nobody to refuse it, the account is accepted and no profile is fetched.
    if (!delegate) {
      callback(identity, kFilterAccepted, std::nullopt, std::nullopt);
      return;
    }
    const auto decide = [self, callback](const Identity& identity,
                                         const std::shared_ptr<SSOProfile>& profile) {
      // Looked up again because the delegate can go away during a profile fetch; the account is
      // then accepted. A delegate that returns true takes over the duty to call the callback, and
      // false means it has no objection.
      const auto delegate = self->delegate();
      if (!delegate ||
          !delegate->interfaceControllerShouldFilterIdentity(*self, identity, profile, callback))
        callback(identity, kFilterAccepted, std::nullopt, std::nullopt);
    };
    // A profile the caller already has saves the fetch.
    if (profile) {
      decide(identity, profile);
      return;
    }
    // A failed fetch does not end the flow: the delegate is still asked, with whatever profile
    // came back.
    self->service_->profileSource()->fetchProfileForIdentity(
        identity, true,
        [decide, identity](const std::shared_ptr<SSOIdentity>&,
                           const SSOProfileSource::Profile& fetched,
                           const std::optional<platform::Error>&) { decide(identity, fetched); });
  });
}

void SSOInterfaceController::callSignInBlock(const Identity& identity,
                                             const std::optional<platform::Error>& error) {
  // Releasing selfRetainer_ below can drop the last reference, and this one keeps the object valid
  // to the end of the method.
  const auto self = shared_from_this();
  // Taken out of the member before it is called, so the block runs only once even if it leads back
  // here.
  const auto block = std::move(signInFinishBlock_);
  signInFinishBlock_ = nullptr;
  if (block) block(identity, error);
  selfRetainer_.reset();
}

void SSOInterfaceController::callSwitchBlock(const Identity& oldIdentity,
                                             const Identity& newIdentity,
                                             const std::optional<platform::Error>& error) {
  // The same order as in callSignInBlock: hold, take the block out, call it, then release.
  const auto self = shared_from_this();
  const auto block = std::move(switchAccountBlock_);
  switchAccountBlock_ = nullptr;
  if (block) block(oldIdentity, newIdentity, error);
  selfRetainer_.reset();
}

void SSOInterfaceController::invokeCallbackBlocksWithCancelError(const Identity& identity) {
  const auto self = shared_from_this();
  const auto cancel = SSOService::errorForCancel();
  if (signInFinishBlock_) callSignInBlock(nullptr, cancel);
  if (switchAccountBlock_) {
    const auto identities = service_->identities();
    // Looks for the very same object among the service's current accounts, to learn whether it was
    // removed while the chooser was open.
    const bool known =
        identity && std::any_of(identities.begin(), identities.end(), [&](const auto& entry) {
          return entry.second.get() == identity.get();
        });
    // If signed-in account A was removed in the chooser, closing it is reported as a switch from A
    // to nothing, which also unmarks A. If A is still listed, the caller gets a plain cancel.
    if (identity && !known)
      callSwitchBlock(identity, nullptr, std::nullopt);
    else
      callSwitchBlock(nullptr, nullptr, cancel);
  }
}

void SSOInterfaceController::finishAddAccount(SSOAccountSelectorViewController& selector,
                                              const Identity& newIdentity) {
  // Read before the next line replaces it; afterwards the previous account could no longer be told
  // from the new one.
  const auto oldIdentity = selector.signedInIdentity();
  selector.updateSignedInIdentity(newIdentity, true);
  // Must be set before the dismissal, or accountSelectorWillDismiss would take it for the user
  // closing the chooser and report a cancel.
  selector.setExternallyTriggeredDismissal(true);
  dismissPushedViewControllers(true, selection(newIdentity));
  // A chooser that had a signed-in account was opened for switching, so the switch block is
  // waiting; otherwise it is the sign-in block.
  if (oldIdentity)
    callSwitchBlock(oldIdentity, newIdentity, std::nullopt);
  else
    callSignInBlock(newIdentity, std::nullopt);
}

// The chooser's requests

void SSOInterfaceController::accountSelectorAddAccountButtonDidTap(
    SSOAccountSelectorViewController& selector, platform::IndexPath indexPath) {
  // Raised while the sign-in screen is in front, so that the chooser going out of view is not
  // reported as a cancel.
  selector.setExternallyTriggeredDismissal(true);
  std::weak_ptr<SSOInterfaceController> weakSelf = shared_from_this();
  std::weak_ptr<SSOAccountSelectorViewController> weakSelector =
      std::static_pointer_cast<SSOAccountSelectorViewController>(selector.shared_from_this());
  // A small shared holder, filled by the first handler and read by the second. It points weakly at
  // the screen so as not to keep it alive, and stays empty if no screen was shown.
  const auto pushed = std::make_shared<std::weak_ptr<platform::ViewController>>();
  service_->signInWithController(
      [weakSelf, pushed](const std::shared_ptr<SSOSignInController>& controller) {
        *pushed = std::dynamic_pointer_cast<platform::ViewController>(controller);
        if (const auto self = weakSelf.lock()) self->presentSignInViewController(controller, false);
      },
      [weakSelf, weakSelector, indexPath, pushed](const Identity& identity,
                                                  const std::optional<platform::Error>& error) {
        const auto self = weakSelf.lock();
        const auto selector = weakSelector.lock();
        // With the chooser or the controller gone there is no screen to return to, and the result
        // is dropped.
        if (!self || !selector) return;
        if (error) {
          // Back on the chooser, closing it is the user's own choice again and must count as a
          // cancel.
          selector->setExternallyTriggeredDismissal(false);
          // Whatever ended it, the user is back on the chooser.
          if (const auto screen = pushed->lock()) self->popSignInScreen(screen, *selector);
          // A user who cancelled knows why the screen went, so only other errors raise an alert.
          if (!isCancel(error)) self->showAlertViewForError(error, kSSOAuthErrorUnableToAddAcount);
          if (selector->isViewLoaded())
            selector->tableView()->deselectRowAtIndexPath(indexPath, true);
          return;
        }
        self->filterIdentity(identity, nullptr,
                             [self, selector](const Identity& filtered, int result,
                                              const std::optional<std::string>& title,
                                              const std::optional<std::string>& message) {
                               if (result == kFilterAccepted) {
                                 self->finishAddAccount(*selector, filtered);
                                 return;
                               }
                               if (const auto navigation = vel_navigationController(*selector))
                                 navigation->popViewController(true);
                               const auto alert = VELAlertView::errorDialog();
                               alert->setTitle(title.value_or(""));
                               alert->setSubtitle(message.value_or(""));
                               self->showAlertView(alert);
                             });
      });
}

void SSOInterfaceController::popSignInScreen(
    const std::shared_ptr<platform::ViewController>& screen,
    SSOAccountSelectorViewController& selector) {
  // When the delegate shows the screens there is no stack of our own, so the one that holds the
  // chooser is used.
  const auto navigation =
      navigationController_ ? navigationController_ : vel_navigationController(selector);
  // Backing out of the screen has taken it off the stack already.
  if (navigation && navigation->topController() == screen) navigation->popViewController(true);
}

void SSOInterfaceController::accountSelectorDidSwitch(SSOAccountSelectorViewController& selector,
                                                      const Identity& fromIdentity,
                                                      const Identity& toIdentity,
                                                      SwitchCompletion completion) {
  std::weak_ptr<SSOAccountSelectorViewController> weakSelector =
      std::static_pointer_cast<SSOAccountSelectorViewController>(selector.shared_from_this());
  // No target account means leaving the current one. The switch block gets the old account and no
  // new one, and the completion gets false because nobody was signed in.
  if (!toIdentity) {
    PLATFORM_ASSERT(fromIdentity != nullptr,
                    "Not possible to be switching accounts if oldIdentity was not set.");
    selector.setExternallyTriggeredDismissal(true);
    dismissPushedViewControllers(true, {});
    callSwitchBlock(fromIdentity, nullptr, std::nullopt);
    if (completion) completion(false);
    return;
  }
  // Held strongly until the service answers, since the stored block must still be called; the
  // chooser is held weakly because it may close earlier.
  const auto self = shared_from_this();
  service_->signInIdentity(
      toIdentity, [self, weakSelector, fromIdentity, completion](
                      const Identity& identity, const std::optional<platform::Error>& error) {
        if (const auto selector = weakSelector.lock())
          selector->setExternallyTriggeredDismissal(true);
        self->dismissPushedViewControllers(true, selection(identity));
        // A previous account means the flow began as a switch, so the answer goes to the switch
        // block, and otherwise to the sign-in block. A failed switch reports no accounts at all,
        // only the error.
        if (fromIdentity) {
          if (error)
            self->callSwitchBlock(nullptr, nullptr, error);
          else
            self->callSwitchBlock(fromIdentity, identity, std::nullopt);
        } else {
          self->callSignInBlock(identity, error);
        }
        // Runs after the stored block, so the caller has its result before the chooser continues.
        if (completion) completion(!error);
      });
}

void SSOInterfaceController::accountSelectorRemoveIdentity(
    SSOAccountSelectorViewController& /*selector*/, const Identity& identity,
    RemoveCallback callback) {
  std::weak_ptr<SSOInterfaceController> weakSelf = shared_from_this();
  // The running request is remembered so that accountSelectorDidCancelIdentityRemoval can stop it,
  // and forgotten when it ends. The chooser's callback runs in either case, even if this
  // controller has gone.
  fetcherForTokenRevocation_ = service_->forgetIdentity(
      identity, [weakSelf, callback](const std::optional<platform::Error>& error) {
        if (const auto self = weakSelf.lock()) {
          self->fetcherForTokenRevocation_.reset();
          if (error) self->showAlertViewForError(error, kSSOAuthErrorUnableToSignOut);
        }
        if (callback) callback(error);
      });
}

void SSOInterfaceController::accountSelectorFilterIdentity(
    SSOAccountSelectorViewController& /*selector*/, const Identity& identity,
    const std::shared_ptr<SSOProfile>& profile, FilterCallback callback) {
  filterIdentity(identity, profile, std::move(callback));
}

void SSOInterfaceController::accountSelectorDidCancel(SSOAccountSelectorViewController& selector,
                                                      const Identity& /*identity*/) {
  const auto self = shared_from_this();
  // The dismissal may release the stack that owns the chooser, and its signed-in account is still
  // read at the end.
  const auto keep = selector.shared_from_this();
  selector.setExternallyTriggeredDismissal(true);
  isCanceling_ = true;
  dismissPushedViewControllers(true, {});
  isCanceling_ = false;
  // Comes after the dismissal, so the caller's block runs once the screens have been told to
  // close.
  invokeCallbackBlocksWithCancelError(selector.signedInIdentity());
}

void SSOInterfaceController::accountSelectorWillDismiss(SSOAccountSelectorViewController& selector,
                                                        const Identity& selectedIdentity) {
  // The paths here that close the chooser raise the flag first and call the stored block
  // themselves. Only a dismissal without the flag is the user's, and reporting the others too
  // would give the caller a false cancel.
  if (!selector.externallyTriggeredDismissal())
    invokeCallbackBlocksWithCancelError(selectedIdentity);
}

void SSOInterfaceController::accountSelectorDidCancelIdentityRemoval(
    SSOAccountSelectorViewController& /*selector*/) {
  // The lock fails when the request has already finished and been released, and then there is
  // nothing to stop.
  if (const auto fetcher = fetcherForTokenRevocation_.lock()) fetcher->stopFetching();
  fetcherForTokenRevocation_.reset();
}

void SSOInterfaceController::accountSelectorShowAlertView(
    SSOAccountSelectorViewController& /*selector*/,
    const std::shared_ptr<VELAlertView>& alertView) {
  // Uses the common path, so an alert from the chooser replaces the one on show and is tracked
  // like the others.
  showAlertView(alertView);
}
