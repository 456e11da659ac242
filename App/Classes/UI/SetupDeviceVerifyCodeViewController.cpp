/*
 * Shows the user a short code computed from the key in the device's certificate and records
 * whether they accept it. loadView computes the code, builds the view and the navigation bar
 * button, and starts an analytics event; the two buttons come back as named actions through
 * performAction. Next completes the event with 1 and pushes the country screen with the same
 * session, while the wrong-code button completes it with 0 and shows an error dialog. The session
 * runs while the screen is visible: it is resumed in viewDidAppear and paused in
 * viewWillDisappear.
 */
#include "App/Classes/UI/SetupDeviceVerifyCodeViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/App/EncryptionUtils.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceSelectCountryViewController.h"
#include "App/Classes/UI/SetupDeviceVerifyCodeView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "SetupLib/Source/PlixSecurityUtils.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

std::shared_ptr<SetupDeviceVerifyCodeViewController> SetupDeviceVerifyCodeViewController::create(
    std::shared_ptr<SetupSession> session) {
  return std::make_shared<SetupDeviceVerifyCodeViewController>(
      platform::PassKey<SetupDeviceVerifyCodeViewController>(), std::move(session));
}

SetupDeviceVerifyCodeViewController::SetupDeviceVerifyCodeViewController(
    platform::PassKey<SetupDeviceVerifyCodeViewController>, std::shared_ptr<SetupSession> session)
    : session_(std::move(session)) {
  title.set(AppLocalizedString("SETUP_VERIFY_CODE_TITLE"));
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

// Goes from device to certificate public key, then to the key's raw bits, then to the hash. If
// either the key or its bits can't be obtained the result is an empty string, which loadView hands
// to the view as it is.
std::string SetupDeviceVerifyCodeViewController::deviceCode(const SetupPlixDevice& device) {
  PLATFORM_ASSERT(device.certificate().has_value(),
                  "Device has no certificate, should have been verified on previous screen.");
  const auto key = PlixSecurityUtils::copyCertificatePublicKeyFromDevice(device);
  if (!key) return {};
  const auto bits = EncryptionUtils::publicKeyBitsFromPublicKey(*key);
  if (!bits) return {};
  return PlixSecurityUtils::calculate4CharacterDeviceHashFromPublicKey(bits);
}

void SetupDeviceVerifyCodeViewController::loadView() {
  // The session must already hold a device when the view loads, because it is dereferenced here.
  auto view = platform::View::make<SetupDeviceVerifyCodeView>({}, deviceCode(*session_->device()));
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  view->wrongCodeButton()->addTarget(shared_from_this(), std::string(kWrongCodeAction),
                                     platform::ControlEventTouchUpInside);
  setView(view);

  auto nextButton = AppPrimaryButtonView(AppLocalizedString("NEXT_BUTTON"), shared_from_this(),
                                         std::string(kNextAction));
  nextButton->setAccessibilityIdentifier(kNextButtonIdentifier);
  navigationItem.get()->setRightBarButtonItem(
      std::make_shared<platform::BarButtonItem>(nextButton));

  // Without an analytics log the event stays empty, and completeEvent then does nothing.
  if (const auto log = setupscreens::app()->analyticsLog())
    devicePINVerificationEvent_ = log->startEventOfType(kCodeVerificationEvent);
}

void SetupDeviceVerifyCodeViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  session_->resumeSession();
  // Set again on each appearance, since another screen sharing this session may have made itself
  // the delegate in the meantime.
  session_->setDelegate(
      std::static_pointer_cast<SetupDeviceVerifyCodeViewController>(shared_from_this()));
  LostHotspotConnectionViewController::presentInViewController(shared_from_this(), session_);
}

// Also runs when the country screen is pushed on top; coming back resumes the session through
// viewDidAppear.
void SetupDeviceVerifyCodeViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

// The value is the user's answer: 1 from Next, 0 from the wrong-code button.
void SetupDeviceVerifyCodeViewController::completeEvent(std::int64_t value) {
  const auto log = setupscreens::app()->analyticsLog();
  if (log && devicePINVerificationEvent_)
    log->completeEvent(*devicePINVerificationEvent_, value, 0);
}

// Leaves the user on this screen, so Next can still be tapped after the dialog.
void SetupDeviceVerifyCodeViewController::didTapWrongCode() {
  completeEvent(0);
  auto dialog = VELAlertView::errorDialog();
  dialog->setTitle(AppLocalizedString("SETUP_WRONG_CODE_ERROR_TITLE"));
  dialog->setSubtitle(AppLocalizedString("SETUP_WRONG_CODE_ERROR_SUBTITLE"));
  dialog->show();
}

void SetupDeviceVerifyCodeViewController::didTapNext() {
  completeEvent(1);
  if (auto navigation = vel_navigationController(*this))
    navigation->pushViewController(SetupDeviceSelectCountryViewController::create(session_), true);
}

// Keep this list in step with performAction: an action handled there but missing here would be
// reported as unsupported unless the base class accepts it.
bool SetupDeviceVerifyCodeViewController::canPerformAction(
    std::string_view action, const platform::Responder* sender) const {
  return action == kNextAction || action == kWrongCodeAction ||
         ViewController::canPerformAction(action, sender);
}

void SetupDeviceVerifyCodeViewController::performAction(std::string_view action,
                                                        platform::Responder* sender) {
  if (action == kNextAction) return didTapNext();
  if (action == kWrongCodeAction) return didTapWrongCode();
  ViewController::performAction(action, sender);
}
