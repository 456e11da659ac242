/*
 * Adapts the general device-name form to a step of set-up. The form is filled from the name the
 * session holds, and on next the entered name must pass the form's own check before it is stored
 * in the session and the Wi-Fi screen is pushed with that session. While visible, the screen keeps
 * the session running and acts as its delegate.
 */
#include "App/Classes/UI/SetupDeviceNameViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

std::shared_ptr<SetupDeviceNameViewController> SetupDeviceNameViewController::create(
    std::shared_ptr<SetupSession> session) {
  return std::make_shared<SetupDeviceNameViewController>(
      platform::PassKey<SetupDeviceNameViewController>(), std::move(session));
}

// The base class is initialised before session_, so the session can still be read for its name
// before it is moved into the member. A session with no name gives an empty form.
SetupDeviceNameViewController::SetupDeviceNameViewController(
    platform::PassKey<SetupDeviceNameViewController>, std::shared_ptr<SetupSession> session)
    : DeviceNameViewController(session->deviceName().value_or("")), session_(std::move(session)) {}

void SetupDeviceNameViewController::viewDidLoad() {
  DeviceNameViewController::viewDidLoad();
  // The button is made here and not in the constructor because shared_from_this() needs an owning
  // shared_ptr.
  auto nextButton = AppPrimaryButtonView(AppLocalizedString("NEXT_BUTTON"), shared_from_this(),
                                         std::string(kNextAction));
  nextButton->setAccessibilityIdentifier(kNextButtonIdentifier);
  navigationItem.get()->setRightBarButtonItem(
      std::make_shared<platform::BarButtonItem>(nextButton));
}

void SetupDeviceNameViewController::viewDidAppear(bool animated) {
  DeviceNameViewController::viewDidAppear(animated);
  // Matches the pause in viewWillDisappear(), so the session is resumed again when the user
  // returns from the Wi-Fi screen.
  session_->resumeSession();
  session_->setDelegate(
      std::static_pointer_cast<SetupDeviceNameViewController>(shared_from_this()));
  LostHotspotConnectionViewController::presentInViewController(shared_from_this(), session_);
}

void SetupDeviceNameViewController::viewWillDisappear(bool animated) {
  DeviceNameViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

void SetupDeviceNameViewController::didTapDone() {
  // A refused name leaves the user on this screen, with the session's name untouched.
  if (!saveCurrentNameIfValid()) return;
  // Stored before the push, so the next screen already finds the new name in the session.
  session_->setUpdatedName(name());
  if (auto navigation = vel_navigationController(*this))
    navigation->pushViewController(SetupDeviceWiFiViewController::create(session_), true);
}

bool SetupDeviceNameViewController::canPerformAction(std::string_view action,
                                                     const platform::Responder* sender) const {
  return action == kNextAction || DeviceNameViewController::canPerformAction(action, sender);
}

void SetupDeviceNameViewController::performAction(std::string_view action,
                                                  platform::Responder* sender) {
  // The next button shares didTapDone() with the form, so both ways on go through the same name
  // check.
  if (action == kNextAction) return didTapDone();
  DeviceNameViewController::performAction(action, sender);
}
