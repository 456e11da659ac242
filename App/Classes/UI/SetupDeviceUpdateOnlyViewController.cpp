/*
 * Shows the update notice and times how long the user stays on it. viewDidAppear starts an
 * analytics event, and didTapContinue completes it, moves the app to its finished state and
 * dismisses the screen. The button reaches didTapContinue by action name through performAction.
 */
#include "App/Classes/UI/SetupDeviceUpdateOnlyViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/SetupDeviceUpdateOnlyView.h"
#include "App/Classes/UI/SetupScreenSupport.h"

SetupDeviceUpdateOnlyViewController::SetupDeviceUpdateOnlyViewController(
    std::shared_ptr<SetupSession> session)
    : session_(std::move(session)) {}

void SetupDeviceUpdateOnlyViewController::loadView() {
  auto view = platform::View::make<SetupDeviceUpdateOnlyView>();
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  view->continueButton()->addTarget(shared_from_this(), std::string(kContinueAction),
                                    platform::ControlEventTouchUpInside);
  setView(view);
}

void SetupDeviceUpdateOnlyViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Without a log updateOTAEvent_ stays empty. Appearing again starts a new event and replaces the
  // stored one, so a tap completes the latest.
  if (const auto& log = setupscreens::app()->analyticsLog())
    updateOTAEvent_ = log->startEventOfType(kUpdateOnlyEvent);
}

void SetupDeviceUpdateOnlyViewController::didTapContinue() {
  const auto app = setupscreens::app();
  // Needs both the log and a started event. If either is absent only the analytics are skipped,
  // and the tap still leads on.
  if (const auto& log = app->analyticsLog(); log && updateOTAEvent_)
    log->completeEvent(*updateOTAEvent_, std::nullopt, 0);
  // The app changes state while this screen is still presented; the dismissal follows, without
  // animation.
  app->transitionToAppState(AppDelegate::kAppStateSetupFinished);
  dismissViewController(false);
}

bool SetupDeviceUpdateOnlyViewController::canPerformAction(
    std::string_view action, const platform::Responder* sender) const {
  return action == kContinueAction || ViewController::canPerformAction(action, sender);
}

void SetupDeviceUpdateOnlyViewController::performAction(std::string_view action,
                                                        platform::Responder* sender) {
  if (action == kContinueAction) return didTapContinue();
  ViewController::performAction(action, sender);
}
