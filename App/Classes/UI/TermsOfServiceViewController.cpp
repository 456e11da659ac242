/*
 * Asks for a decision on the terms and records it. An analytics event is opened when the view
 * loads and completed by a tap, with 1 for accept and 0 for decline. Accepting stores the
 * agreement and hands control to the app's state change; declining shows a dialog and opens a new
 * event, so the screen is ready for another answer.
 */
#include "App/Classes/UI/TermsOfServiceViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/TermsOfServiceView.h"
#include "platform/core/UserDefaults.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

std::shared_ptr<VELUINavigationController>
TermsOfServiceViewController::controllerWithNavigationBar() {
  return VELUINavigationController::create(std::make_shared<TermsOfServiceViewController>());
}

// Reads the same key that didTapAccept writes, so the answer comes from the stored defaults and
// needs no instance of this screen.
bool TermsOfServiceViewController::hasAgreedToTermsOfService() {
  return platform::UserDefaults::standard()->boolForKey(AppDelegate::kAgreedToTermsOfServiceKey);
}

TermsOfServiceViewController::TermsOfServiceViewController() {
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

void TermsOfServiceViewController::loadView() {
  termsView_ = platform::View::make<TermsOfServiceView>();
  termsView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  title.set(AppLocalizedString("TOS_TITLE"));
  // The action strings given here come back through performAction, which compares them with the
  // same constants.
  const auto self = shared_from_this();
  termsView_->acceptButton()->addTarget(self, std::string(kAcceptAction),
                                        platform::ControlEventTouchUpInside);
  termsView_->declineButton()->addTarget(self, std::string(kDeclineAction),
                                         platform::ControlEventTouchUpInside);
  setView(termsView_);
  startEvent();
}

// Without a log no event is begun, and the tap handlers then skip the logging but do the rest of
// their work.
void TermsOfServiceViewController::startEvent() {
  if (const auto& log = setupscreens::app()->analyticsLog())
    termsOfServiceEvent_ = log->startEventOfType(kDecisionEvent);
}

void TermsOfServiceViewController::didTapAccept() {
  const auto app = setupscreens::app();
  if (const auto& log = app->analyticsLog(); log && termsOfServiceEvent_)
    log->completeEvent(*termsOfServiceEvent_, 1, std::nullopt);
  // Stored before the transition, so that code run by it already finds the agreement.
  platform::UserDefaults::standard()->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  app->transitionToInitialAppState();
}

void TermsOfServiceViewController::didTapDecline() {
  if (const auto& log = setupscreens::app()->analyticsLog(); log && termsOfServiceEvent_)
    log->completeEvent(*termsOfServiceEvent_, 0, std::nullopt);
  auto dialog = VELAlertView::errorDialog();
  dialog->setTitle(AppLocalizedString("TOS_DECLINE_ERROR"));
  dialog->show();
  // The previous event has just been completed, so the next decision needs its own: two declines
  // and an accept give three events, with 0, 0 and 1.
  startEvent();
}

bool TermsOfServiceViewController::canPerformAction(std::string_view action,
                                                    const platform::Responder* sender) const {
  return action == kAcceptAction || action == kDeclineAction ||
         ViewController::canPerformAction(action, sender);
}

void TermsOfServiceViewController::performAction(std::string_view action,
                                                 platform::Responder* sender) {
  if (action == kAcceptAction) return didTapAccept();
  if (action == kDeclineAction) return didTapDecline();
  ViewController::performAction(action, sender);
}
