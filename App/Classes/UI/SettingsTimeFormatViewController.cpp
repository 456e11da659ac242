/*
 * Shows the time formats as a checked list and sends a newly chosen one to the device. A tap on an
 * unmarked row puts up the loading screen, remembers the row and starts a queue through the app's
 * deviceSettingsChanges. The queue's completion clears the pending state, then either shows an
 * error over the list or redraws the affected rows and goes back. The mark is worked out from the
 * device whenever a cell is built, so drawing a cell also records which row carries it.
 */
#include "App/Classes/UI/SettingsTimeFormatViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/SettingsTimeFormat.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"
#include "internal/AppUISupport.h"
#include "toolbox/VXTLogger.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

SettingsTimeFormatViewController::SettingsTimeFormatViewController(
    std::shared_ptr<SetupPlixDevice> device)
    : device_(std::move(device)) {
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

// Reads the device's build at every call, so device_ must not be null.
bool SettingsTimeFormatViewController::shouldShowDefaultRow() const {
  return DeviceSupportsTimeFormatSetting(*device_);
}

// Turns a row into the device's format value: row 0 gives 1 (12-hour), row 1 gives 2 (24-hour) and
// row 2 gives 0 (default). The default comes last so that a list without it keeps the same meaning
// for rows 0 and 1.
long SettingsTimeFormatViewController::timeFormatForRow(std::int32_t row) {
  static constexpr long kFormats[] = {1, 2, 0};
  PLATFORM_ASSERT(row >= 0 && row < 3,
                  platform::format("Unknown time format row %ld", static_cast<long>(row)));
  return kFormats[row];
}

void SettingsTimeFormatViewController::viewDidLoad() {
  SetupListViewController::viewDidLoad();
  title.set(AppLocalizedString("DEVICE_SETTINGS_TIME_FORMAT_TITLE"));
  // A change made from another visit to this list may reach the device now: the mark follows.
  deviceUpdates_ = app_ui::followDeviceUpdates(
      *this, [](SettingsTimeFormatViewController& list) { list.tableView()->reloadData(); });
}

std::int32_t SettingsTimeFormatViewController::numberOfRowsInSection(platform::TableView&,
                                                                     std::int32_t) {
  // Shortening the list to 2 drops row 2, the default, without any remapping of the others.
  return shouldShowDefaultRow() ? 3 : 2;
}

std::shared_ptr<platform::TableViewCell> SettingsTimeFormatViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  const long format = timeFormatForRow(indexPath.row);
  // A device whose format is 0 on a two-row list matches no row, so nothing is marked and no index
  // path is recorded here.
  const bool checked = format == device_->timeFormat();
  // Kept for the completion, which has to redraw this row to take its mark away.
  if (checked) currentSelectedIndexPath_ = indexPath;
  return listCell(tableView, kCellIdentifier, PLXLocalizedStringForTimeFormat(format).value_or(""),
                  checked);
}

bool SettingsTimeFormatViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                               platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const long format = timeFormatForRow(indexPath.row);
  // Choosing the format already in use sends no request and simply leaves the screen.
  if (format == device_->timeFormat()) {
    didTapAbort();
    return true;
  }
  VXTLogger::sharedLogger()->logFuncInfo(__func__, "Saving updated time format %@",
                                         PLXLocalizedStringForTimeFormat(format));
  loadingViewController_ = std::make_shared<LoadingViewController>(
      std::nullopt, AppLocalizedString("DEVICE_SETTINGS_UPDATING_TIME_FORMAT"));
  loadingViewController_->presentInViewController(shared_from_this());
  // Set before the queue starts, because the completion asserts that it has a value.
  newSelectedIndexPath_ = indexPath;
  // One write at a time: the member stays set until the completion resets it.
  PLATFORM_ASSERT(setTimeFormatQueue_ == nullptr, "Starting duplicate set time format queue");
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.timeFormat = format;
  const auto app = setupscreens::app();
  // The completion compares the queue it is given with this member, so it has to arrive after run
  // has returned and the assignment is done.
  setTimeFormatQueue_ = app->deviceSettingsChanges()->run(
      device_,
      SetDeviceInfoRequestAsyncOperation::create(app->userAgent(), device_, std::move(fields)),
      DeviceSettingsChanges::Outcome::kSettingsChanged,
      std::static_pointer_cast<SettingsTimeFormatViewController>(shared_from_this()),
      &SettingsTimeFormatViewController::setTimeFormatOperationQueueDidFinish);
  return true;
}

// Ends the write started by a tap. The pending queue and loading screen are cleared on both
// outcomes, so after a failure the user can pick a row again.
void SettingsTimeFormatViewController::setTimeFormatOperationQueueDidFinish(
    SequentialAsyncOperationQueue& queue, const std::optional<platform::Error>& error,
    const std::any&) {
  PLATFORM_ASSERT(&queue == setTimeFormatQueue_.get(), "Got callback for the wrong queue");
  setTimeFormatQueue_.reset();
  // Moving the pointer out empties the member while the local one keeps the loading screen alive
  // for its dismissal.
  auto loading = std::move(loadingViewController_);
  // On failure no row is reloaded and the list stays open under the dialog.
  if (error) {
    if (loading) loading->dismissWithCompletion({});
    auto dialog = VELAlertView::errorDialog();
    dialog->setOwner(weak_from_this());
    dialog->setTitle(AppLocalizedString("DEVICE_SETTINGS_UPDATING_TIME_FORMAT_ERROR"));
    dialog->show();
    return;
  }
  PLATFORM_ASSERT(newSelectedIndexPath_.has_value(),
                  "Setting a time format with no time format selected");
  // Going from 12-hour to 24-hour reloads rows 0 and 1; with no marked row before, just the new
  // one. Their cells are rebuilt from the device's own timeFormat, not from the tapped row.
  std::vector<platform::IndexPath> rows;
  if (currentSelectedIndexPath_) rows.push_back(*currentSelectedIndexPath_);
  rows.push_back(*newSelectedIndexPath_);
  tableView()->reloadRowsAtIndexPaths(rows, platform::TableViewRowAnimation::Automatic);
  // The pop may run after the dismissal, when this screen may be gone; the weak pointer then makes
  // it do nothing.
  std::weak_ptr<platform::ViewController> weakSelf = weak_from_this();
  const auto pop = [weakSelf] {
    if (auto self = weakSelf.lock())
      if (auto navigation = vel_navigationController(*self)) navigation->popViewController(true);
  };
  // Leaving waits for the loading screen to be dismissed, so the two transitions do not overlap.
  if (loading)
    loading->dismissWithCompletion(pop);
  else
    pop();
}

void SettingsTimeFormatViewController::didTapAbort() {
  if (auto navigation = vel_navigationController(*this)) navigation->popViewController(true);
}
