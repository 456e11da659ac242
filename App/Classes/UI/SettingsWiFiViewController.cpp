/*
 * Shows the device's network and address and runs the forgetting of that network. The button's
 * action arrives through performAction, opens a confirmation dialog, and its confirmation starts a
 * queued request behind a loading screen. The completion takes the loading screen down and either
 * reports the error and stays, or picks the way out according to the devices left and the
 * navigation around this screen.
 */
#include "App/Classes/UI/SettingsWiFiViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/DeviceListSplitViewController.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/SettingsWiFiView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "SetupLib/Source/ForgetNetworkRequest.h"
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/NetworkRequestError.h"
#include "internal/AppUISupport.h"
#include "toolbox/VXTLogger.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// Whether the forget failed because the device could not be reached at all (rather than
// refusing); the request's error is the cause of the operation's.
bool deviceWasUnreachable(const platform::Error& error) {
  // An error without a cause counts as not unreachable. The domain is compared before the codes,
  // since a code has its meaning only within its domain.
  const auto cause = error.underlyingError();
  return cause && cause->domain() == NetworkRequestError::kDomain &&
         (cause->code() == NetworkRequestError::kNetworkIOError ||
          cause->code() == NetworkRequestError::kNetworkIOTimeout);
}

}  // namespace

SettingsWiFiViewController::SettingsWiFiViewController(std::shared_ptr<SetupPlixDevice> device)
    : device_(std::move(device)) {
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

void SettingsWiFiViewController::loadView() {
  settingsWiFiView_ = platform::View::make<SettingsWiFiView>();
  settingsWiFiView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                         platform::AutoresizingFlexibleHeight);
  title.set(AppLocalizedString("DEVICE_SETTINGS_WIFI_TITLE"));
  // The button sends the action by name, so kForgetAction must be the string that canPerformAction
  // and performAction compare with. Taking shared_from_this here requires the controller to be
  // owned by a shared_ptr already, which rules out the constructor.
  settingsWiFiView_->forgetNetworkButton()->addTarget(
      shared_from_this(), std::string(kForgetAction), platform::ControlEventTouchUpInside);
  setView(settingsWiFiView_);
}

// The values are read at each appearance and not in loadView, so coming back to the screen shows
// what the device holds now.
void SettingsWiFiViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // A missing SSID and an empty one are treated alike: an empty label and a hidden button.
  const auto ssid = device_->ssid().value_or("");
  settingsWiFiView_->networkSSIDLabel()->setText(ssid);
  settingsWiFiView_->ipAddressLabel()->setText(device_->ipAddress().value_or(""));
  // A device that keeps no network has none to forget.
  settingsWiFiView_->forgetNetworkButton()->setHidden(ssid.empty());
  // The label heights are measured during layout, so the new texts need another pass.
  settingsWiFiView_->setNeedsLayout();
}

// Sends nothing itself; the request starts in confirmForgetNetwork, which the dialog calls on its
// target.
void SettingsWiFiViewController::didTapForgetNetwork() {
  auto dialog = VELAlertView::confirmationDialog(
      &SettingsWiFiViewController::confirmForgetNetwork,
      AppLocalizedString("DEVICE_SETTINGS_FORGET_WIFI_CONFIRMATION_ACTION"));
  dialog->setTarget(weak_from_this());
  dialog->setTitle(AppLocalizedString("DEVICE_SETTINGS_FORGET_WIFI_CONFIRMATION_TITLE"));
  dialog->setSubtitle(AppLocalizedString("DEVICE_SETTINGS_FORGET_WIFI_CONFIRMATION_SUBTITLE"));
  dialog->show();
}

// Starts the request. A second call before the completion has cleared the queue member trips the
// assertion.
void SettingsWiFiViewController::confirmForgetNetwork() {
  PLATFORM_ASSERT(forgetWiFiQueue_ == nullptr, "Duplicate forget WiFi queue");
  auto operation = NetworkRequestAsyncOperation::operationWithNetworkRequest(
      std::make_shared<ForgetNetworkRequest>(setupscreens::app()->userAgent(), device_,
                                             device_->wpaID()));
  operation->setMaxRetryCount(kForgetRetryCount);
  loadingViewController_ = std::make_shared<LoadingViewController>(
      std::nullopt, AppLocalizedString("DEVICE_SETTINGS_FORGETTING_NETWORK"));
  // Presents over the navigation controller where there is one, so that the loading screen covers
  // the whole stack, and over this screen otherwise.
  auto navigation = vel_navigationController(*this);
  if (navigation)
    loadingViewController_->presentInViewController(navigation);
  else
    loadingViewController_->presentInViewController(shared_from_this());
  // The outcome tells the runner that success takes the device away; the completion counts on the
  // device list being updated by the time it runs.
  forgetWiFiQueue_ = setupscreens::app()->deviceSettingsChanges()->run(
      device_, std::move(operation), DeviceSettingsChanges::Outcome::kLeavesOnSuccess,
      std::static_pointer_cast<SettingsWiFiViewController>(shared_from_this()),
      &SettingsWiFiViewController::forgetNetworkOperationQueueDidFinish);
}

void SettingsWiFiViewController::forgetNetworkOperationQueueDidFinish(
    SequentialAsyncOperationQueue& queue, const std::optional<platform::Error>& error,
    const std::any&) {
  PLATFORM_ASSERT(&queue == forgetWiFiQueue_.get(), "Got result for the wrong queue");
  // Emptying the member also lets a new attempt pass the duplicate check after a failure.
  const auto finished = std::move(forgetWiFiQueue_);  // kept alive until its end call returns
  if (auto loading = std::move(loadingViewController_)) loading->dismissWithCompletion({});
  if (error) {
    // The device still keeps the network and is still there: it stays listed, and so does
    // this screen.
    VXTLogger::sharedLogger()->logError("Couldn't forget the network: %@", error->description());
    // Only an unreachable device adds a second text key to the dialog; other failures show the
    // general one alone.
    app_ui::showErrorDialog(*this, "DEVICE_SETTINGS_FORGET_WIFI_ERROR",
                            deviceWasUnreachable(*error)
                                ? std::optional<std::string>("SETUP_DEVICE_CONNECTION_ERROR")
                                : std::nullopt);
    return;
  }
  // The app has unlisted the device: it has left the home network.
  const auto app = setupscreens::app();
  // Forgetting the last device leaves nothing to list, so the app goes back to its start state.
  // This is checked before any navigation, which would lead to an empty list.
  if (app->deviceManager()->setupDevices().empty()) {
    app->transitionToAppState(AppDelegate::kAppStateStartup);
    return;
  }
  const auto navigation = vel_navigationController(*this);
  // The search for the split view starts from the navigation controller if there is one. In a
  // split view the selection is cleared; elsewhere the stack is popped to its root.
  if (const auto split = deviceListSplitViewController(
          navigation ? static_cast<const platform::ViewController&>(*navigation) : *this)) {
    split->setState(DeviceListSplitViewController::kStateNoSelection);
    return;
  }
  if (navigation) navigation->popToRootViewController(true);
}

bool SettingsWiFiViewController::canPerformAction(std::string_view action,
                                                  const platform::Responder* sender) const {
  return action == kForgetAction || ViewController::canPerformAction(action, sender);
}

// Counterpart of canPerformAction: the forget action is handled here and others go to the base
// class, so the two must accept the same names.
void SettingsWiFiViewController::performAction(std::string_view action,
                                               platform::Responder* sender) {
  if (action == kForgetAction) return didTapForgetNetwork();
  ViewController::performAction(action, sender);
}
