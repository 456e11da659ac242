#include "App/Classes/UI/SetupDeviceFinishViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupDeviceUpdateOnlyViewController.h"
#include "App/Classes/UI/SetupEndDialog.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

namespace {

std::string deviceNameOf(const SetupSession& session) {
  return session.deviceName().value_or("");
}

std::optional<std::string> selectedSSIDOf(const SetupSession& session) {
  const auto& network = session.selectedWiFiNetwork();
  return network ? network->ssid() : std::nullopt;
}

}  // namespace

std::shared_ptr<SetupDeviceFinishViewController> SetupDeviceFinishViewController::create(
    std::shared_ptr<SetupSession> session) {
  return std::make_shared<SetupDeviceFinishViewController>(
      platform::PassKey<SetupDeviceFinishViewController>(), std::move(session));
}

SetupDeviceFinishViewController::SetupDeviceFinishViewController(
    platform::PassKey<SetupDeviceFinishViewController>, std::shared_ptr<SetupSession> session)
    : LoadingViewController(AppLocalizedFormat("SETTING_UP_DEVICE_1_FMT_1", deviceNameOf(*session)),
                            AppLocalizedFormat("SETTING_UP_DEVICE_2_FMT_2", deviceNameOf(*session),
                                               selectedSSIDOf(*session))),
      session_(std::move(session)) {}

std::shared_ptr<SetupSessionDelegate> SetupDeviceFinishViewController::selfAsDelegate() {
  return std::static_pointer_cast<SetupDeviceFinishViewController>(shared_from_this());
}

void SetupDeviceFinishViewController::presentInViewController(
    const std::shared_ptr<platform::ViewController>& presenter, bool animated) {
  session_->setDelegate(selfAsDelegate());
  LoadingViewController::presentInViewController(presenter, animated);
}

std::optional<std::string> SetupDeviceFinishViewController::subtitleKeyForSetupState(
    long setupState) {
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

void SetupDeviceFinishViewController::viewDidAppear(bool animated) {
  LoadingViewController::viewDidAppear(animated);
  session_->resumeSession();
  session_->setDelegate(selfAsDelegate());
  if (!session_->isSettingUpDevice() && !hasBeenDismissed()) dismissWithCompletion({});
}

void SetupDeviceFinishViewController::viewWillDisappear(bool animated) {
  LoadingViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

void SetupDeviceFinishViewController::viewDidDisappear(bool animated) {
  LoadingViewController::viewDidDisappear(animated);
  if (session_->isSettingUpDevice()) session_->cancelSetupAttempt();
}

void SetupDeviceFinishViewController::setupSessionDidFailToSaveWiFi(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {
  if (hasBeenDismissed()) return;
  // A link that waited for the set-up shows now, and the failure over it.
  if (const auto app = setupscreens::app(); app->hasHeldLaunchURL()) {
    app->openHeldLaunchURL();
    showFailureDialog();
    return;
  }
  std::weak_ptr<SetupDeviceFinishViewController> weakSelf =
      std::static_pointer_cast<SetupDeviceFinishViewController>(shared_from_this());
  dismissWithCompletion([weakSelf] {
    if (auto self = weakSelf.lock()) self->showFailureDialog();
  });
}

void SetupDeviceFinishViewController::showFailureDialog() {
  if (!setupscreens::app()->isOnSetupNetwork()) return;
  const auto& device = session_->device();
  auto dialog = VELAlertView::errorDialog();
  if (const auto subtitleKey = subtitleKeyForSetupState(device->setupState())) {
    dialog->setTitle(AppLocalizedFormat("SETUP_ERROR_CONFIGURE_WIFI", device->friendlyName(),
                                        selectedSSIDOf(*session_)));
    dialog->setSubtitle(AppLocalizedString(*subtitleKey));
  } else {
    dialog->setTitle(AppLocalizedString("SETUP_ERROR_TITLE"));
    dialog->setSubtitle(AppLocalizedString("SETUP_ERROR_SUBTITLE"));
  }
  dialog->show();
}

void SetupDeviceFinishViewController::setupSessionDidComplete(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&, int result) {
  if (const auto app = setupscreens::app(); app->hasHeldLaunchURL()) {
    app->openHeldLaunchURL();
    SetupEndDialog::show(*session_, result);
    return;
  }
  if (result == SetupSession::kResultUpdateOnly) {
    presentViewController(std::make_shared<SetupDeviceUpdateOnlyViewController>(session_), true);
    return;
  }
  setupscreens::app()->transitionToAppState(AppDelegate::kAppStateSetupFinished);
}
