/*
 * Runs a list screen that goes to the device for two things: a fetch of the zones it supports and
 * a write of the one the user picks. create() starts the fetch, so its result may come before or
 * after the table is loaded, and the finish callback copes with both. No check mark is stored: it
 * is worked out from the device's current zone when a cell is made. Each trip keeps its queue
 * pointer until its callback clears it, and an assertion on that pointer catches a second start. A
 * successful write closes the screen, while a failed one leaves it open.
 */
#include "App/Classes/UI/TimeZoneTableViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"
#include "internal/AppUISupport.h"
#include "toolbox/VXTLogger.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

// The fetch cannot start in the constructor: weakSelf() needs shared_from_this(), which works only
// once make_shared has put the object under a shared_ptr.
std::shared_ptr<TimeZoneTableViewController> TimeZoneTableViewController::create(
    std::shared_ptr<SetupPlixDevice> device) {
  auto controller = std::make_shared<TimeZoneTableViewController>(
      platform::PassKey<TimeZoneTableViewController>(), std::move(device));
  controller->startGetTimezonesRequest();
  return controller;
}

TimeZoneTableViewController::TimeZoneTableViewController(
    platform::PassKey<TimeZoneTableViewController>, std::shared_ptr<SetupPlixDevice> device)
    : device_(std::move(device)) {
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

std::weak_ptr<TimeZoneTableViewController> TimeZoneTableViewController::weakSelf() {
  return std::static_pointer_cast<TimeZoneTableViewController>(shared_from_this());
}

// Compares identifiers, not display names. A device without a zone matches no row, so nothing is
// checked.
bool TimeZoneTableViewController::isDeviceZone(const PlixTimeZone& zone) const {
  const auto& deviceZone = device_->timeZone();
  return deviceZone && zone.identifier() == deviceZone->identifier();
}

// Needs getTimezonesQueue_ to be null, as it is at first and again after the finish callback. The
// request stays in a member because that callback reads the zones from it.
void TimeZoneTableViewController::startGetTimezonesRequest() {
  PLATFORM_ASSERT(getTimezonesQueue_ == nullptr, "Starting duplicate get time zones queue");
  getTimezonesRequest_ =
      std::make_shared<GetSupportedTimeZonesRequest>(setupscreens::app()->userAgent(), device_);
  getTimezonesQueue_ = SequentialAsyncOperationQueue::create(
      {NetworkRequestAsyncOperation::operationWithNetworkRequest(getTimezonesRequest_)}, weakSelf(),
      &TimeZoneTableViewController::getTimezonesOperationQueueDidFinish, 0);
  getTimezonesQueue_->execute();
}

void TimeZoneTableViewController::viewDidLoad() {
  SetupListViewController::viewDidLoad();
  title.set(AppLocalizedString("DEVICE_SETTINGS_TIME_ZONE_TITLE"));
  // A change made from another visit to this list may reach the device now: the mark follows.
  deviceUpdates_ = app_ui::followDeviceUpdates(
      *this, [](TimeZoneTableViewController& list) { list.tableView()->reloadData(); });
}

void TimeZoneTableViewController::viewDidAppear(bool animated) {
  SetupListViewController::viewDidAppear(animated);
  // The loading screen waits until this screen has appeared. If the fetch has ended by then, the
  // queue is null and none is presented.
  if (getTimezonesQueue_) presentLoadingController();
}

void TimeZoneTableViewController::presentLoadingController() {
  loadingViewController_ = std::make_shared<LoadingViewController>(
      std::nullopt, AppLocalizedString("DEVICE_SETTINGS_LOADING_TIME_ZONES"));
  loadingViewController_->presentInViewController(shared_from_this());
}

// The completion is not lost when no loading screen is up: it is then called at once.
void TimeZoneTableViewController::dismissLoading(std::function<void()> completion) {
  // Moving the pointer out leaves the member null before the completion can run.
  auto loading = std::move(loadingViewController_);
  if (loading)
    loading->dismissWithCompletion(std::move(completion));
  else if (completion)
    completion();
}

void TimeZoneTableViewController::getTimezonesOperationQueueDidFinish(
    SequentialAsyncOperationQueue& queue, const std::optional<platform::Error>& error,
    const std::any&) {
  PLATFORM_ASSERT(&queue == getTimezonesQueue_.get(), "Got callback for the wrong queue");
  // Cleared before anything else, so that a retry passes the assertion in
  // startGetTimezonesRequest().
  getTimezonesQueue_.reset();
  // The request starts with the screen; its table may not be loaded yet, and then reads the
  // zones when it is.
  const auto& table = tableView();
  if (!error) {
    timeZones_ = getTimezonesRequest_->timeZones();
    if (table) table->reloadData();
    // Brings the device's zone into view and stops at the first match. With no match, or no table
    // yet, nothing scrolls.
    for (std::size_t i = 0; table && i < timeZones_->size(); ++i) {
      if (!isDeviceZone((*timeZones_)[i])) continue;
      table->scrollToRowAtIndexPath(platform::IndexPath::forRow(static_cast<std::int32_t>(i), 0),
                                    platform::TableViewScrollPosition::Middle, false);
      break;
    }
  } else {
    auto dialog = VELAlertView::dialogWithRetrySelector(&TimeZoneTableViewController::didTapRetry,
                                                        &TimeZoneTableViewController::didTapAbort);
    dialog->setTarget(weak_from_this());
    dialog->setTitle(AppLocalizedString("DEVICE_SETTINGS_LOADING_TIME_ZONES_ERROR"));
    dialog->show();
  }
  // The zones have been taken from the request by now, and a retry makes a new one.
  getTimezonesRequest_.reset();
  dismissLoading();
}

// The callback that raised the dialog also dismissed the loading screen, so a retry has to present
// another.
void TimeZoneTableViewController::didTapRetry() {
  presentLoadingController();
  startGetTimezonesRequest();
}

// Also the way out when the user picks the zone the device already has.
void TimeZoneTableViewController::didTapAbort() {
  if (auto navigation = vel_navigationController(*this)) navigation->popViewController(true);
}

std::int32_t TimeZoneTableViewController::numberOfRowsInSection(platform::TableView&,
                                                                std::int32_t) {
  return timeZones_ ? static_cast<std::int32_t>(timeZones_->size()) : 0;
}

std::shared_ptr<platform::TableViewCell> TimeZoneTableViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  // No rows are reported until the zones are in, so timeZones_ holds a value here; at() throws for
  // a row past the end.
  const auto& zone = timeZones_->at(static_cast<std::size_t>(indexPath.row));
  const bool checked = isDeviceZone(zone);
  // Remembers where the mark was drawn, so that a finished write can redraw that row without
  // searching for it.
  if (checked) currentSelectedIndexPath_ = indexPath;
  return listCell(tableView, kCellIdentifier, zone.displayName().value_or(""), checked);
}

bool TimeZoneTableViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                          platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto& zone = timeZones_->at(static_cast<std::size_t>(indexPath.row));
  // Picking the current zone sends nothing to the device and just goes back.
  if (isDeviceZone(zone)) {
    didTapAbort();
    return true;
  }
  VXTLogger::sharedLogger()->logFuncInfo(__func__, "Saving updated time zone %@", zone);
  loadingViewController_ = std::make_shared<LoadingViewController>(
      std::nullopt, AppLocalizedString("DEVICE_SETTINGS_UPDATING_TIME_ZONE"));
  loadingViewController_->presentInViewController(shared_from_this());
  // The finish callback is not told which row was picked, so it is kept here.
  newSelectedIndexPath_ = indexPath;
  PLATFORM_ASSERT(setTimezoneQueue_ == nullptr, "Starting duplicate set time zone queue");
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.timeZone = zone;
  const auto app = setupscreens::app();
  setTimezoneQueue_ = app->deviceSettingsChanges()->run(
      device_,
      SetDeviceInfoRequestAsyncOperation::create(app->userAgent(), device_, std::move(fields)),
      DeviceSettingsChanges::Outcome::kSettingsChanged, weakSelf().lock(),
      &TimeZoneTableViewController::setTimezoneOperationQueueDidFinish);
  return true;
}

void TimeZoneTableViewController::setTimezoneOperationQueueDidFinish(
    SequentialAsyncOperationQueue& queue, const std::optional<platform::Error>& error,
    const std::any&) {
  PLATFORM_ASSERT(&queue == setTimezoneQueue_.get(), "Got callback for the wrong queue");
  setTimezoneQueue_.reset();
  // On failure no row is reloaded and the list stays open, so the user can pick again.
  if (error) {
    dismissLoading();
    app_ui::showErrorDialog(*this, "DEVICE_SETTINGS_UPDATING_TIME_ZONE_ERROR");
    return;
  }
  PLATFORM_ASSERT(newSelectedIndexPath_.has_value(),
                  "Setting a time zone with no time zone selected");
  // Redrawing the old and the new row moves the mark through cellForRowAtIndexPath, which relies
  // on device_ holding the new zone by now. The old row is missing when no checked cell has been
  // made, for example when the device's zone is not in the list.
  std::vector<platform::IndexPath> rows;
  if (currentSelectedIndexPath_) rows.push_back(*currentSelectedIndexPath_);
  rows.push_back(*newSelectedIndexPath_);
  tableView()->reloadRowsAtIndexPaths(rows, platform::TableViewRowAnimation::Automatic);
  // The completion holds the screen weakly, so a pending dismissal does not keep it alive; if the
  // screen has gone, nothing is popped.
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  dismissLoading([weak] {
    if (auto self = weak.lock())
      if (auto navigation = vel_navigationController(*self)) navigation->popViewController(true);
  });
}
