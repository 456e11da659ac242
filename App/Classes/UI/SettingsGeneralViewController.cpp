/*
 * Shows a device's details and opt-in boxes and carries out the page's actions on it. Taps either
 * start work at once or go through a confirmation dialog whose button calls the matching method.
 * Work follows one path: assert that no queue of that kind is kept, put up the loading overlay,
 * keep the new queue in its member, then let the queue's end callback clear both through endQueue.
 * Opt-in updates and reboots are run by the app's deviceSettingsChanges, while the offers check
 * runs a queue made here. The labels and boxes are filled from device_, not from what was tapped.
 */
#include "App/Classes/UI/SettingsGeneralViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/App/AppWebPages.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/DeviceListSplitViewController.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/OneTimeLoadingWebViewController.h"
#include "SetupLib/Source/RebootRequestAsyncOperation.h"
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/SetupRequest.h"
#include "internal/AppUISupport.h"
#include "platform/core/Assert.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// Type of the analytics event that checkForOffers starts and checkForOffersQueue completes.
constexpr std::int32_t kCheckOffersEvent = 63;
// Applies to a factory reset as well as a reboot, since both go through rebootWithMode.
constexpr unsigned kRebootRetries = 2;

// Gives an empty string when there is no app delegate, so operations can still be created.
std::string userAgent() {
  const auto app = AppDelegate::shared();
  return app ? app->userAgent() : "";
}

}  // namespace

std::shared_ptr<SettingsGeneralViewController> SettingsGeneralViewController::create(
    std::shared_ptr<SetupPlixDevice> device) {
  return std::make_shared<SettingsGeneralViewController>(std::move(device));
}

SettingsGeneralViewController::SettingsGeneralViewController(
    std::shared_ptr<SetupPlixDevice> device)
    : device_(std::move(device)) {}

// Relies on shared_from_this, so the controller must already be owned by a shared_ptr; it cannot
// be called from the constructor.
std::shared_ptr<SettingsGeneralViewController> SettingsGeneralViewController::self() {
  return std::static_pointer_cast<SettingsGeneralViewController>(shared_from_this());
}

std::shared_ptr<SettingsGeneralView> SettingsGeneralViewController::settingsGeneralView() {
  return std::static_pointer_cast<SettingsGeneralView>(view());
}

void SettingsGeneralViewController::loadView() {
  auto view = platform::View::make<SettingsGeneralView>();
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  setView(view);
}

void SettingsGeneralViewController::wire(platform::Control& control,
                                         void (SettingsGeneralViewController::*action)()) {
  // The handler is stored in a control of this controller's own view. A strong pointer there would
  // form a cycle and keep the page alive, so the handler locks a weak one and does nothing once
  // the page is gone.
  std::weak_ptr<SettingsGeneralViewController> weakSelf = self();
  control.addHandler(
      [weakSelf, action](platform::Control&) {
        if (const auto strong = weakSelf.lock()) ((*strong).*action)();
      },
      platform::ControlEventTouchUpInside);
}

void SettingsGeneralViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  title.set(AppLocalizedString("DEVICE_SETTINGS_GENERAL_TITLE"));
  const auto view = settingsGeneralView();
  wire(*view->checkForOffersButton(), &SettingsGeneralViewController::didTapCheckOffersButton);
  wire(*view->rebootButton(), &SettingsGeneralViewController::didTapReboot);
  wire(*view->resetButton(), &SettingsGeneralViewController::didTapReset);
  wire(*view->openSourceLicensesButton(), &SettingsGeneralViewController::didTapOpenSourceLicenses);
  wire(*view->otherLicensesButton(), &SettingsGeneralViewController::didTapOtherLicenses);
  wire(*view->sendCrashReportsCheckboxView(),
       &SettingsGeneralViewController::didTapSendCrashReportsCheckbox);
  wire(*view->sendDeviceIDCheckboxView(),
       &SettingsGeneralViewController::didTapSendDeviceIDCheckbox);
  deviceUpdates_ =
      app_ui::followDeviceUpdates(*this, &SettingsGeneralViewController::updateDeviceInfo);
}

void SettingsGeneralViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  updateDeviceInfo();
}

// Runs before each appearance, on device updates and after a successful opt-in change. A missing
// value is written as empty text, so an earlier value does not stay on screen.
void SettingsGeneralViewController::updateDeviceInfo() {
  const auto view = settingsGeneralView();
  view->buildVersionLabel()->setText(device_->buildVersion().value_or(""));
  view->macAddressLabel()->setText(device_->macAddress().value_or(""));
  view->ipAddressLabel()->setText(device_->ipAddress().value_or(""));
  view->countryCodeLabel()->setText(
      device_->location() ? device_->location()->countryCode().value_or("") : "");
  const auto optIn = currentOptIn();
  view->sendCrashReportsCheckboxView()->checkbox()->setChecked(optIn.sendCrashReports());
  view->sendDeviceIDCheckboxView()->checkbox()->setChecked(optIn.sendDeviceID());
  view->setNeedsLayout();
}

// A device that has reported no opt-in counts as having refused all three, so both boxes show
// unchecked.
PlixOptIn SettingsGeneralViewController::currentOptIn() const {
  return device_->optIn().value_or(PlixOptIn(false, false, false));
}

// A tap asks the device for the opposite of what the box shows; the box follows only once the
// device has taken it.
void SettingsGeneralViewController::didTapSendCrashReportsCheckbox() {
  const bool send = !settingsGeneralView()->sendCrashReportsCheckboxView()->checkbox()->checked();
  // The arguments are crash reports, stats reports and device ID. The crash box drives the first
  // two together: with (false, false, true) on the device, a tap sends (true, true, true).
  updateDeviceWithOptIn(PlixOptIn(send, send, currentOptIn().sendDeviceID()));
}

void SettingsGeneralViewController::didTapSendDeviceIDCheckbox() {
  const auto current = currentOptIn();
  const bool send = !settingsGeneralView()->sendDeviceIDCheckboxView()->checkbox()->checked();
  // Changes the third value alone: (true, true, false) becomes (true, true, true). The whole
  // opt-in is sent, so the other two must be carried over from the device.
  updateDeviceWithOptIn(PlixOptIn(current.sendCrashReports(), current.sendStatsReports(), send));
}

void SettingsGeneralViewController::updateDeviceWithOptIn(const PlixOptIn& optIn) {
  // The member doubles as the busy flag: it is set below and cleared by endQueue when the update
  // ends, so a second update must wait for that.
  PLATFORM_ASSERT(updateOptInQueue_ == nullptr, "Duplicate update opt in queue");
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.optIn = optIn;
  presentLoading(AppLocalizedString("DEVICE_SETTINGS_UPDATING_OPT_IN"));
  // endQueue compares the finished queue with this member, so the end callback must not arrive
  // before this assignment is done.
  updateOptInQueue_ = setupscreens::app()->deviceSettingsChanges()->run(
      device_, SetDeviceInfoRequestAsyncOperation::create(userAgent(), device_, std::move(fields)),
      DeviceSettingsChanges::Outcome::kSettingsChanged, self(),
      &SettingsGeneralViewController::updateOptInOperationQueue);
}

void SettingsGeneralViewController::didTapCheckOffersButton() {
  // Someone who already lets the device ID be sent is not asked again; others must confirm first,
  // and cancelling sends nothing.
  if (currentOptIn().sendDeviceID()) {
    checkForOffers();
    return;
  }
  showConfirmation(&SettingsGeneralViewController::checkForOffers,
                   "CHECK_OFFERS_SEND_SERIAL_CONFIRMATION", "CHECK_OFFERS_SEND_SERIAL_MESSAGE",
                   std::nullopt);
}

void SettingsGeneralViewController::checkForOffers() {
  PLATFORM_ASSERT(checkOffersQueue_ == nullptr, "Duplicate offers queue");
  // Without an app delegate no event is started; checkOffersEvent_ then stays empty and the end
  // callback skips the logging.
  if (const auto app = AppDelegate::shared())
    checkOffersEvent_ = app->analyticsLog()->startEventOfType(kCheckOffersEvent);
  checkOffersOperation_ = CheckForOffersAsyncOperation::create(userAgent(), device_);
  presentLoading(AppLocalizedString("CHECK_OFFERS_LOADING_MESSAGE"));
  // The device takes nothing: the check is this screen's alone, and goes with it.
  checkOffersQueue_ = SequentialAsyncOperationQueue::create(
      {checkOffersOperation_}, std::weak_ptr<SettingsGeneralViewController>(self()),
      &SettingsGeneralViewController::checkForOffersQueue);
  // Started after the queue is stored, so that even an immediate end would find it in
  // checkOffersQueue_ and pass the check in endQueue.
  checkOffersQueue_->execute();
}

void SettingsGeneralViewController::didTapReboot() {
  showConfirmation(&SettingsGeneralViewController::confirmReboot,
                   "DEVICE_SETTINGS_REBOOT_CONFIRMATION_ACTION",
                   "DEVICE_SETTINGS_REBOOT_CONFIRMATION", std::nullopt);
}

void SettingsGeneralViewController::didTapReset() {
  showConfirmation(
      &SettingsGeneralViewController::confirmReset, "DEVICE_SETTINGS_RESET_CONFIRMATION_ACTION",
      "DEVICE_SETTINGS_RESET_CONFIRMATION_TITLE", "DEVICE_SETTINGS_RESET_CONFIRMATION_SUBTITLE");
}

void SettingsGeneralViewController::confirmReboot() {
  // With an update waiting the mode is kRebootToUpdate (2), otherwise kRebootNow (0).
  rebootWithMode(rebootModeForDevice(*device_),
                 AppLocalizedString("DEVICE_SETTINGS_REBOOTING_DEVICE"));
}

void SettingsGeneralViewController::confirmReset() {
  rebootWithMode(kFactoryReset, AppLocalizedString("DEVICE_SETTINGS_RESETTING_DEVICE"));
}

void SettingsGeneralViewController::rebootWithMode(long mode, const std::string& loadingText) {
  PLATFORM_ASSERT(rebootQueue_ == nullptr, "Duplicate reboot queue");
  auto operation = RebootRequestAsyncOperation::create(userAgent(), device_, mode);
  // Must be set before the operation is moved into run below, which leaves this pointer empty.
  operation->setMaxRetryCount(kRebootRetries);
  presentLoading(loadingText);
  rebootQueue_ = setupscreens::app()->deviceSettingsChanges()->run(
      device_, std::move(operation), DeviceSettingsChanges::Outcome::kLeaves, self(),
      &SettingsGeneralViewController::rebootOperationQueue);
}

void SettingsGeneralViewController::showConfirmation(
    void (SettingsGeneralViewController::*action)(), const std::string& actionKey,
    const std::string& titleKey, const std::optional<std::string>& subtitleKey) {
  // The dialog holds the action as a member function pointer, which needs an object to be called
  // on; that is why the target is set to this controller.
  const auto dialog = VELAlertView::confirmationDialog(action, AppLocalizedString(actionKey));
  dialog->setTarget(shared_from_this());
  dialog->setTitle(AppLocalizedString(titleKey));
  if (subtitleKey) dialog->setSubtitle(AppLocalizedString(*subtitleKey));
  dialog->show();
}

void SettingsGeneralViewController::presentLoading(const std::string& loadingText) {
  // Replaces the kept overlay pointer. endQueue later dismisses the overlay kept here, so this is
  // called before each queue starts.
  loadingViewController_ = std::make_shared<LoadingViewController>(std::nullopt, loadingText);
  const auto navigation = vel_navigationController(*this);
  // Presents from the navigation controller if there is one, otherwise from this page. The cast
  // gives both arms of the conditional the same type.
  loadingViewController_->presentInViewController(
      navigation ? std::static_pointer_cast<platform::ViewController>(navigation)
                 : shared_from_this());
}

void SettingsGeneralViewController::endQueue(std::shared_ptr<SequentialAsyncOperationQueue>& kept,
                                             SequentialAsyncOperationQueue& finished) {
  // kept is a reference to one of the three queue members, so resetting it clears the member
  // itself and lets the next action of that kind pass its assertion. This may drop the last
  // reference to finished, so a caller that uses the queue afterwards must hold its own.
  PLATFORM_ASSERT(&finished == kept.get(), "Got result for the wrong queue");
  kept.reset();
  // The member is emptied before the dismissal begins, so the same overlay is not dismissed twice.
  if (const auto loading = std::exchange(loadingViewController_, nullptr))
    loading->dismissWithCompletion({});
}

void SettingsGeneralViewController::updateOptInOperationQueue(
    SequentialAsyncOperationQueue& queue, const std::optional<platform::Error>& error,
    const std::any&) {
  endQueue(updateOptInQueue_, queue);
  // After an error the boxes are left alone: they were not changed by the tap and still show the
  // previous values.
  if (error)
    app_ui::showErrorDialog(*this, "DEVICE_SETTINGS_UPDATE_OPT_IN_ERROR");
  else
    updateDeviceInfo();
}

void SettingsGeneralViewController::checkForOffersQueue(SequentialAsyncOperationQueue& queue,
                                                        const std::optional<platform::Error>& error,
                                                        const std::any&) {
  const auto keepAlive = checkOffersQueue_;  // until its end call returns
  endQueue(checkOffersQueue_, queue);
  // Taking the event out of the member means it is completed once. It records whether the queue
  // succeeded, 1 or 0, and not whether a code came back.
  if (const auto event = std::exchange(checkOffersEvent_, std::nullopt)) {
    if (const auto app = AppDelegate::shared())
      app->analyticsLog()->completeEvent(*event, queue.isSuccessful() ? 1 : 0, std::nullopt);
  }
  const auto code = checkOffersOperation_ ? checkOffersOperation_->plixOffersCode() : std::nullopt;
  // A check can end without an error and still bring no code; that is shown to the user as a
  // failure too.
  if (!error && code) {
    app_ui::openURL(AppWebPages::offersPageURL(*code));
  } else {
    app_ui::showErrorDialog(*this, "CHECK_OFFERS_FAILED_TO_LAUNCH_MESSAGE_TITLE",
                            "CHECK_OFFERS_FAILED_TO_LAUNCH_MESSAGE_SUBTITLE");
  }
}

void SettingsGeneralViewController::rebootOperationQueue(SequentialAsyncOperationQueue& queue,
                                                         const std::optional<platform::Error>&,
                                                         const std::any&) {
  // The error is ignored on purpose: a failed reboot leaves the page just as a successful one
  // does.
  endQueue(rebootQueue_, queue);
  leaveAfterReboot();
}

// Whether or not the device answered, the app has unlisted it until the scanner finds it again.
void SettingsGeneralViewController::leaveAfterReboot() {
  const auto app = setupscreens::app();
  // If this was the last listed device there is no list to return to, so the app goes back to its
  // startup state. With others left, the split view drops its selection, or a plain navigation
  // stack returns to its root.
  if (app->deviceManager()->setupDevices().empty()) {
    app->transitionToAppState(AppDelegate::kAppStateStartup);
    return;
  }
  const auto navigation = vel_navigationController(*this);
  if (!navigation) return;
  if (const auto split = deviceListSplitViewController(*navigation))
    split->setState(DeviceListSplitViewController::kStateNoSelection);
  else
    navigation->popToRootViewController(true);
}

std::optional<platform::Url> SettingsGeneralViewController::openSourceLicensesURL() const {
  const auto base = SetupRequest::setupURLForDevice(*device_);
  if (!base) return std::nullopt;
  std::string text = base->absoluteString();
  // Adds the slash only if it is lacking: a base ending in "setup" and one ending in "setup/" both
  // give "setup/NOTICE.html.gz".
  if (text.empty() || text.back() != '/') text += '/';
  return platform::Url::parse(text + "NOTICE.html.gz");
}

platform::Url SettingsGeneralViewController::otherLicensesURL() {
  // The parse result is dereferenced unchecked, so the host constant and path must together form a
  // valid URL.
  return *platform::Url::parse(std::string("https://") + kSupportSiteHost +
                               "/kestrelbox/answer/3282637");
}

void SettingsGeneralViewController::didTapOpenSourceLicenses() {
  if (const auto url = openSourceLicensesURL())
    pushLicensePage(*url, "DEVICE_SETTINGS_OPEN_SOURCE_LICENSES_TITLE");
  else
    app_ui::showErrorDialog(*this, "DEVICE_SETTINGS_LICENSE_LOADING_ERROR");
}

void SettingsGeneralViewController::didTapOtherLicenses() {
  pushLicensePage(otherLicensesURL(), "DEVICE_SETTINGS_OTHER_LICENSES_TITLE");
}

void SettingsGeneralViewController::pushLicensePage(const platform::Url& url,
                                                    const std::string& titleKey) {
  auto page = std::make_shared<OneTimeLoadingWebViewController>(
      url, std::nullopt, AppLocalizedString("DEVICE_SETTINGS_LOADING_LICENSES"));
  // Set before the page is pushed, so that a failed load is reported to
  // oneTimeLoadingWebViewControllerDidFailLoadWithError below.
  page->setDelegate(self());
  page->title.set(AppLocalizedString(titleKey));
  if (const auto navigation = vel_navigationController(*this))
    navigation->pushViewController(page, true);
}

void SettingsGeneralViewController::oneTimeLoadingWebViewControllerDidFailLoadWithError(
    OneTimeLoadingWebViewController&, const platform::Error&) {
  // Pops the licence page first, so the user is back on the settings when the error is shown.
  if (const auto navigation = vel_navigationController(*this)) navigation->popViewController(true);
  app_ui::showErrorDialog(*this, "DEVICE_SETTINGS_LICENSE_LOADING_ERROR");
}
