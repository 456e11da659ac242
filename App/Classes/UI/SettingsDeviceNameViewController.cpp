/*
 * Lets the user rename a device from its settings. Save and Done both end in didTapDone(), which
 * validates the name, skips the request if nothing changed, and otherwise covers the screen with a
 * loading controller and sends the change through the app's deviceSettingsChanges(). The result
 * arrives in setNameOperationQueue(), which leaves the screen on success and stays on it with an
 * error dialog on failure.
 */
#include "App/Classes/UI/SettingsDeviceNameViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"
#include "internal/AppUISupport.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "toolbox/VXTLogger.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

std::shared_ptr<SettingsDeviceNameViewController> SettingsDeviceNameViewController::create(
    std::shared_ptr<SetupPlixDevice> device) {
  return std::make_shared<SettingsDeviceNameViewController>(std::move(device));
}

// The base class is initialised before device_, so device is read for its name before it is moved
// from. It must not be null.
SettingsDeviceNameViewController::SettingsDeviceNameViewController(
    std::shared_ptr<SetupPlixDevice> device)
    : DeviceNameViewController(device->friendlyName().value_or("")), device_(std::move(device)) {}

void SettingsDeviceNameViewController::viewDidLoad() {
  DeviceNameViewController::viewDidLoad();
  const auto& item = navigationItem.get();
  // The screen holds the navigation item and through it this button, so a strong capture would
  // form a cycle.
  std::weak_ptr<platform::ViewController> weakSelf = shared_from_this();
  item->setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
      AppPrimaryButtonView(AppLocalizedString("SAVE_BUTTON"), [weakSelf](platform::Control&) {
        if (const auto self =
                std::static_pointer_cast<SettingsDeviceNameViewController>(weakSelf.lock())) {
          self->didTapSave();
        }
      })));
}

void SettingsDeviceNameViewController::didTapSave() {
  didTapDone();
}

void SettingsDeviceNameViewController::didTapDone() {
  if (!saveCurrentNameIfValid()) return;
  // friendlyName() is optional, and an unset one equals no string, so a device without a name
  // always gets the request.
  if (name() == device_->friendlyName()) {
    popScreen();
    return;
  }
  loadingViewController_ = std::make_shared<LoadingViewController>(
      std::nullopt, AppLocalizedFormat("DEVICE_NAME_RENAMING_FMT_1", name()));
  loadingViewController_->presentInViewController(shared_from_this());

  const auto app = setupscreens::app();
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.friendlyName = name();
  // The queue is kept in a member while the request runs and released in the callback.
  setNameQueue_ = app->deviceSettingsChanges()->run(
      device_,
      SetDeviceInfoRequestAsyncOperation::create(app->userAgent(), device_, std::move(fields)),
      DeviceSettingsChanges::Outcome::kSettingsChanged,
      std::static_pointer_cast<SettingsDeviceNameViewController>(shared_from_this()),
      &SettingsDeviceNameViewController::setNameOperationQueue);
}

void SettingsDeviceNameViewController::setNameOperationQueue(
    SequentialAsyncOperationQueue&, const std::optional<platform::Error>& error, const std::any&) {
  setNameQueue_.reset();
  // Empties the member before dismissing, so the screen no longer refers to a loading controller
  // that is on its way out.
  const auto loading = std::exchange(loadingViewController_, nullptr);
  if (loading) loading->dismissWithCompletion({});
  if (!error) {
    // The app has taken the new name in: the list and the settings show it.
    popScreen();
    return;
  }
  // The log takes the underlying error's description, or an empty string if there is none; the
  // dialog shows only the general message with the name.
  const auto underlying = error->underlyingError();
  VXTLogger::sharedLogger()->logError("Couldn't set name: %@",
                                      underlying ? underlying->description() : std::string());
  const auto dialog = VELAlertView::errorDialog();
  dialog->setOwner(weak_from_this());
  dialog->setTitle(AppLocalizedFormat("DEVICE_NAME_UPDATE_ERROR", name()));
  dialog->show();
}

void SettingsDeviceNameViewController::popScreen() {
  // Does nothing when the screen is not inside a toolkit navigation controller.
  if (const auto navigation = vel_navigationController(*this)) navigation->popViewController(true);
}
