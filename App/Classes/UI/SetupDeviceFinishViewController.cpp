/*
 * Follows a running set-up from a modal page and decides what comes after it. The page makes
 * itself the session's delegate before it is presented, resumes the session when it appears,
 * pauses it when it is about to go, and cancels an attempt still running once it has gone. Results
 * come in as delegate calls: if the app is waiting for the set-up to end, the result is handed to
 * it as a dialog, otherwise the page moves on by itself.
 */
#include "App/Classes/UI/SetupDeviceFinishViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"
#include "App/Classes/UI/SetupDeviceUpdateOnlyViewController.h"
#include "App/Classes/UI/SetupEndDialog.h"
#include "App/Classes/UI/SetupScreenSupport.h"

namespace {

std::string deviceNameOf(const SetupSession& session) {
  return session.deviceName().value_or("");
}

// None both when no network is selected and when the selected one has no SSID.
std::optional<std::string> selectedSSIDOf(const SetupSession& session) {
  const auto& network = session.selectedWiFiNetwork();
  return network ? network->ssid() : std::nullopt;
}

}  // namespace

// Creates the page under a shared_ptr, which selfAsDelegate needs for shared_from_this.
std::shared_ptr<SetupDeviceFinishViewController> SetupDeviceFinishViewController::create(
    std::shared_ptr<SetupSession> session) {
  return std::make_shared<SetupDeviceFinishViewController>(
      platform::PassKey<SetupDeviceFinishViewController>(), std::move(session));
}

// The base class is initialised before session_, so both texts are read from the session while the
// parameter still owns it; the move comes last. A null session is not allowed.
SetupDeviceFinishViewController::SetupDeviceFinishViewController(
    platform::PassKey<SetupDeviceFinishViewController>, std::shared_ptr<SetupSession> session)
    : LoadingViewController(AppLocalizedFormat("SETTING_UP_DEVICE_1_FMT_1", deviceNameOf(*session)),
                            AppLocalizedFormat("SETTING_UP_DEVICE_2_FMT_2", deviceNameOf(*session),
                                               selectedSSIDOf(*session))),
      session_(std::move(session)) {}

std::shared_ptr<SetupSessionDelegate> SetupDeviceFinishViewController::selfAsDelegate() {
  return std::static_pointer_cast<SetupDeviceFinishViewController>(shared_from_this());
}

// The delegate is set first so that a result arriving before the page is on screen still reaches
// it.
void SetupDeviceFinishViewController::presentInViewController(
    const std::shared_ptr<platform::ViewController>& presenter, bool animated) {
  session_->setDelegate(selfAsDelegate());
  LoadingViewController::presentInViewController(presenter, animated);
}

std::optional<std::string> SetupDeviceFinishViewController::subtitleKeyForSetupState(
    long setupState) {
  // States 10 and 11 share one text; a state not listed, such as 0, gives none.
  switch (setupState) {
    case 10:
    case 11:
      return "SETUP_ERROR_CONFIGURE_WIFI_MONITOR_FAILURE";
    case 21:
      return "SETUP_ERROR_CONFIGURE_WIFI_WRONG_SSID";
    case 31:
      return "SETUP_ERROR_CONFIGURE_WIFI_WRONG_PASSWORD";
    case 41:
      return "SETUP_ERROR_CONFIGURE_WIFI_BAD_AP";
    default:
      return std::nullopt;
  }
}

// Takes the delegate role again, in case another object held it while the page was off screen.
void SetupDeviceFinishViewController::viewDidAppear(bool animated) {
  LoadingViewController::viewDidAppear(animated);
  session_->resumeSession();
  session_->setDelegate(selfAsDelegate());
  // If the set-up ended in the meantime there is nothing left to wait for, so the page closes,
  // unless a dismissal was already asked for.
  if (!session_->isSettingUpDevice() && !hasBeenDismissed()) dismissWithCompletion({});
}

void SetupDeviceFinishViewController::viewWillDisappear(bool animated) {
  LoadingViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

void SetupDeviceFinishViewController::viewDidDisappear(bool animated) {
  LoadingViewController::viewDidDisappear(animated);
  // Done after the page has gone, not in viewWillDisappear, which only pauses. A set-up that has
  // ended is left alone.
  if (session_->isSettingUpDevice()) session_->cancelSetupAttempt();
}

void SetupDeviceFinishViewController::setupSessionDidFailToSaveWiFi(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {
  // A page already dismissed reports nothing, so a late failure brings up no dialog.
  if (hasBeenDismissed()) return;
  // What waited for the set-up (a link, a new start) goes on now, and the failure is told over
  // it wherever the computer is: no set-up screen is left to send the user back to the hotspot.
  if (const auto app = setupscreens::app(); app->waitsForSetupEnd()) {
    app->tellSetupEnd(SetupEndDialog::forFailure(*session_));
    return;
  }
  // The dialog waits until the page is dismissed, and the weak pointer drops it if the page no
  // longer exists by then.
  std::weak_ptr<SetupDeviceFinishViewController> weakSelf =
      std::static_pointer_cast<SetupDeviceFinishViewController>(shared_from_this());
  dismissWithCompletion([weakSelf] {
    if (auto self = weakSelf.lock()) self->showFailureDialog();
  });
}

// The dialog is skipped only when both conditions hold: on the set-up network it shows in any app
// state, and off it in any state but new device set-up.
void SetupDeviceFinishViewController::showFailureDialog() {
  const auto app = setupscreens::app();
  // Off the hotspot the Wi-Fi form, on show again, asks the user to join it again; where a link
  // took the set-up's screens away meanwhile, only the dialog tells.
  if (!app->isOnSetupNetwork() && app->appState() == AppDelegate::kAppStateNewDeviceSetup) return;
  app->tellSetupEnd(SetupEndDialog::forFailure(*session_));
}

// Three ways out, checked in this order: a waiting app gets the result as a dialog, an update-only
// result opens its own page over this one, and any other result moves the app to the finished
// state.
void SetupDeviceFinishViewController::setupSessionDidComplete(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&, int result) {
  if (const auto app = setupscreens::app(); app->waitsForSetupEnd()) {
    // Of the three ways out, this is the one where the finish is logged from here.
    SetupDeviceSuccessfulViewController::logSetupFinished(*session_);
    app->tellSetupEnd(SetupEndDialog::forResult(*session_, result));
    return;
  }
  if (result == SetupSession::kResultUpdateOnly) {
    presentViewController(std::make_shared<SetupDeviceUpdateOnlyViewController>(session_), true);
    return;
  }
  setupscreens::app()->transitionToAppState(AppDelegate::kAppStateSetupFinished);
}
