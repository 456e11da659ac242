/*
 * Builds the list from the scanner's devices when it is about to show, then follows the scanner's
 * calls until it disappears. Most changes go through addDevice() and unlist(), which alter
 * devices_ first and the table second, so row numbers and vector positions agree. In the tablet
 * split view a choice goes to the right pane, which calls back through rightPaneDidChange(); the
 * marked row is then worked out again from the pane's state, not remembered. keptForThePane_
 * singles out the row that is there for the pane's sake, so that it can be dropped or taken over
 * by the scanner's report.
 */
#include "App/Classes/UI/DeviceListTableViewController.h"

#include <algorithm>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/DeviceListSplitViewController.h"
#include "App/Classes/UI/DeviceListTableViewActionCell.h"
#include "App/Classes/UI/DeviceListTableViewDeviceCell.h"
#include "App/Classes/UI/SettingsDeviceViewController.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/panels/VELPanelViewController.h"

namespace {

// Used both as the table's own row height and as the answer for each row, so device rows and the
// add-device row are equally tall.
constexpr float kDeviceRowHeight = 74;
constexpr float kAddDeviceFontSize = 22;
// Analytics event types and the value that marks the device list as their source.
constexpr std::int32_t kScanStoppedEvent = 6;
constexpr std::int32_t kDeviceOnlineEvent = 7;
constexpr std::int32_t kAddDeviceEvent = 16;
constexpr std::int64_t kDeviceListSource = 2;

double now() {
  return platform::Clock::current().now();
}

// A strict order: of two names that differ only in ASCII case, neither comes before the other.
// addDevice() relies on this to put a newcomer above its equals.
bool sortsBefore(const SetupPlixDevice& a, const SetupPlixDevice& b) {
  return platform::asciiLowercased(a.friendlyName().value_or("")) <
         platform::asciiLowercased(b.friendlyName().value_or(""));
}

}  // namespace

std::shared_ptr<DeviceListTableViewController> DeviceListTableViewController::create(
    std::shared_ptr<const DeviceScreenContext> context) {
  return std::make_shared<DeviceListTableViewController>(std::move(context));
}

DeviceListTableViewController::DeviceListTableViewController(
    std::shared_ptr<const DeviceScreenContext> context)
    : PlainTableViewController(platform::TableViewStyle::Plain), context_(std::move(context)) {}

// Works only while a shared_ptr holds the object, as create() arranges, so it can't be used in the
// constructor or destructor. Adding and removing both go through here and so hand the scanner a
// pointer to the same listener.
std::shared_ptr<SetupDeviceScannerListener> DeviceListTableViewController::listenerPointer() {
  return std::dynamic_pointer_cast<DeviceListTableViewController>(shared_from_this());
}

void DeviceListTableViewController::viewDidLoad() {
  PlainTableViewController::viewDidLoad();
  tableView()->setRowHeight(kDeviceRowHeight);
  title.set(AppLocalizedString("DEVICE_LIST_TITLE"));
  const auto& item = navigationItem.get();
  auto button = std::make_shared<platform::BarButtonItem>(AppImageNamed("header_button_sidebar"),
                                                          platform::BarButtonItemStyle::Plain);
  // The button carries only the action's name; a tap comes back through canPerformAction() and
  // performAction(), which lead to didTapNavButton().
  button->setTarget(shared_from_this(), std::string(kNavButtonAction));
  item->setLeftBarButtonItem(button);
}

void DeviceListTableViewController::viewWillAppear(bool animated) {
  PlainTableViewController::viewWillAppear(animated);
  const auto app = AppDelegate::shared();
  // The list is rebuilt from nothing each time, because it hears no scanner reports while it is
  // off screen.
  devices_.clear();
  keptForThePane_.reset();
  if (app) {
    // Once only, however often the list is about to show.
    app->deviceManager()->removeSetupListener(listenerPointer());
    app->deviceManager()->addSetupListener(listenerPointer());
    // The list shows what a search finds: reached other than through the start-up screen (the
    // welcome page's "Not now"), nothing may be searching yet.
    if (!app->deviceManager()->isScanning()) app->deviceManager()->startScan();
    for (const auto& device : app->deviceManager()->setupDevices()) addDevice(device, false);
  }
  // Has to follow the loop, since it adds the pane's device only if the scanner's devices lack it,
  // and to precede the reload, so that the row exists when the table is drawn and a row is
  // selected.
  keepDeviceShownOnTheRight();
  tableView()->reloadData();
  if (VELIsPadIdiom()) reselectOnTablet();
}

void DeviceListTableViewController::reselectOnTablet() {
  // Worked out before selectedDevice_ may be cleared: while the pane shows the version error, the
  // row is found through that very field.
  const auto row = rowShownOnTheRight();
  // A device the right pane no longer shows (it left the network) is forgotten, also when it is
  // listed again now.
  if (!row || row->section != kDevicesSection) selectedDevice_.reset();
  lastSelectedPath_ = row;
  if (row) {
    tableView()->selectRowAtIndexPath(*row, false, platform::TableViewScrollPosition::Middle);
  }
}

std::shared_ptr<SetupPlixDevice> DeviceListTableViewController::deviceShownOnTheRight() const {
  const auto split = deviceListSplitViewController(*this);
  // The version-error page counts as showing no device here, so the device behind it isn't kept in
  // the list through a new scan.
  if (!split || split->state() != DeviceListSplitViewController::kStateDevice) return nullptr;
  return split->selectedDevice();
}

void DeviceListTableViewController::keepDeviceShownOnTheRight() {
  keptForThePane_.reset();
  const auto device = deviceShownOnTheRight();
  // The same object must not be listed twice. One that is already there belongs to the scanner,
  // and keptForThePane_ then stays empty so that the pane letting go doesn't remove its row.
  if (!device || std::find(devices_.begin(), devices_.end(), device) != devices_.end()) return;
  addDevice(device, false);
  keptForThePane_ = device;
}

// Removes the kept row before marking, because the removal can shift the row to be marked. With A
// kept in row 0 and B in row 1, choosing B takes A out, and B is then marked in row 0. A device
// the scanner has reported itself is not in keptForThePane_, so its row stays when the pane moves
// on.
void DeviceListTableViewController::rightPaneDidChange() {
  if (keptForThePane_ && keptForThePane_ != deviceShownOnTheRight()) {
    // Let go by the pane (gone, or another row chosen) before the scanner reported it.
    const auto kept = std::exchange(keptForThePane_, nullptr);
    if (const auto found = std::find(devices_.begin(), devices_.end(), kept);
        found != devices_.end())
      unlist(found);
  }
  markRowShownOnTheRight();
}

std::optional<platform::IndexPath> DeviceListTableViewController::rowShownOnTheRight() const {
  const auto split = deviceListSplitViewController(*this);
  if (!split) return std::nullopt;
  std::shared_ptr<SetupPlixDevice> device;
  switch (split->state()) {
    case DeviceListSplitViewController::kStateAddDeviceHelp:
      return platform::IndexPath::forRow(0, kAddDeviceSection);
    case DeviceListSplitViewController::kStateDevice:
      device = split->selectedDevice();
      break;
    // The split view clears its own selected device when it goes to this page, so the row has to
    // come from the one the list remembered in didSelectDevice().
    case DeviceListSplitViewController::kStateVersionError:
      device = selectedDevice_;
      break;
    default:
      return std::nullopt;
  }
  const auto found = std::find(devices_.begin(), devices_.end(), device);
  // No device, or one that isn't listed at the moment, gives no row rather than a stale one.
  if (!device || found == devices_.end()) return std::nullopt;
  return platform::IndexPath::forRow(static_cast<std::int32_t>(found - devices_.begin()),
                                     kDevicesSection);
}

void DeviceListTableViewController::markRowShownOnTheRight() {
  // Outside the split view this does nothing, so a scanner report there leaves the table's
  // selection alone.
  if (!tableView() || !deviceListSplitViewController(*this)) return;
  const auto row = rowShownOnTheRight();
  if (!row) {
    if (const auto marked = tableView()->indexPathForSelectedRow())
      tableView()->deselectRowAtIndexPath(*marked, false);
    return;
  }
  lastSelectedPath_ = row;
  // Runs on scanner reports too, so it asks for no scrolling and the list doesn't jump under the
  // user's finger; reselectOnTablet() is the one that brings the row to the middle.
  tableView()->selectRowAtIndexPath(*row, false, platform::TableViewScrollPosition::None);
}

void DeviceListTableViewController::viewDidDisappear(bool animated) {
  PlainTableViewController::viewDidDisappear(animated);
  if (const auto app = AppDelegate::shared())
    app->deviceManager()->removeSetupListener(listenerPointer());
}

void DeviceListTableViewController::addDevice(const std::shared_ptr<SetupPlixDevice>& device,
                                              bool updateTableView) {
  // With "Attic" and "Kitchen" listed, "den" stops at "Kitchen" and gets index 1. A second
  // "Kitchen" also stops there and goes above the first. The search relies on devices_ being in
  // order already.
  const auto position = std::find_if(devices_.begin(), devices_.end(), [&](const auto& listed) {
    return !sortsBefore(*listed, *device);
  });
  // Taken before the insertion, which may move the vector's storage and leave the iterator
  // invalid.
  const auto index = static_cast<std::int32_t>(position - devices_.begin());
  devices_.insert(position, device);
  // The vector has grown by now, so the row count the table asks for matches the row it is told
  // of. Callers that reload the table afterwards pass false, as announcing the row as well would
  // count it twice.
  if (updateTableView && tableView()) {
    tableView()->insertRowsAtIndexPaths({platform::IndexPath::forRow(index, kDevicesSection)},
                                        platform::TableViewRowAnimation::Automatic);
  }
}

void DeviceListTableViewController::addAnalyticsEvent(std::int32_t type,
                                                      std::optional<double> startTime,
                                                      std::optional<double> duration,
                                                      std::optional<std::int64_t> value) {
  if (const auto app = AppDelegate::shared())
    app->analyticsLog()->addLoggingEventWithType(type, startTime, duration, value, std::nullopt);
}

// Empties the list before keeping the pane's device, which is then put back as the sole row. With
// three devices listed and the second one on the right, one row remains, and it is marked as row
// 0. With nothing on the right, just the add-device row is left.
void DeviceListTableViewController::scanStarted() {
  devices_.clear();
  // The pane waits for the device it shows: its row waits with it.
  keepDeviceShownOnTheRight();
  if (tableView()) tableView()->reloadData();
  markRowShownOnTheRight();
}

// Only logs: the duration is the time from the scan's start to now, so a start of 100 and a
// present time of 112.5 give 12.5. The rows found so far stay.
void DeviceListTableViewController::scanStopped() {
  const auto app = AppDelegate::shared();
  if (!app) return;
  const double start = app->deviceManager()->ssdpScanStartTime();
  addAnalyticsEvent(kScanStoppedEvent, start, now() - start, kDeviceListSource);
}

void DeviceListTableViewController::setupDeviceDidComeOnline(
    const std::shared_ptr<SetupPlixDevice>& device) {
  if (const auto app = AppDelegate::shared()) {
    const double start = app->deviceManager()->ssdpScanStartTime();
    addAnalyticsEvent(kDeviceOnlineEvent, start, now() - start, kDeviceListSource);
  }
  // The kept device already has a row, so it is moved rather than added again. The table is
  // reloaded as a whole because both its place and its text may have changed.
  if (device && device == keptForThePane_) {
    // Found again by a new scan: now listed for its own sake, in its place by its name as read.
    keptForThePane_.reset();
    std::erase(devices_, device);
    addDevice(device, false);
    if (tableView()) tableView()->reloadData();
  } else {
    addDevice(device, true);
  }
  // It may be the device shown on the right, found again by a new scan.
  markRowShownOnTheRight();
}

void DeviceListTableViewController::setupDeviceDidGoOffline(
    const std::shared_ptr<SetupPlixDevice>& device) {
  // Matched by ID, so the report may carry a different object from the one listed. A device that
  // isn't listed is ignored.
  const auto found = std::find_if(devices_.begin(), devices_.end(), [&](const auto& listed) {
    return listed->deviceID() == device->deviceID();
  });
  if (found == devices_.end()) return;
  // Has to come before unlist(), which invalidates the iterator. Clearing the field also leaves
  // rightPaneDidChange() nothing to remove when the pane lets the same device go.
  if (*found == keptForThePane_) keptForThePane_.reset();
  unlist(found);
}

// The index is taken while the iterator is still valid, and the vector shrinks before the table is
// told, so its row count fits the deletion. The entry must point into devices_ and not be its end.
void DeviceListTableViewController::unlist(
    std::vector<std::shared_ptr<SetupPlixDevice>>::const_iterator entry) {
  const auto index = static_cast<std::int32_t>(entry - devices_.cbegin());
  devices_.erase(entry);
  if (tableView()) {
    tableView()->deleteRowsAtIndexPaths({platform::IndexPath::forRow(index, kDevicesSection)},
                                        platform::TableViewRowAnimation::Automatic);
  }
}

void DeviceListTableViewController::setupDeviceWasUpdated(const std::shared_ptr<SetupPlixDevice>&) {
  if (tableView()) tableView()->reloadData();
  markRowShownOnTheRight();
}

std::optional<std::int32_t> DeviceListTableViewController::numberOfSectionsInTableView(
    platform::TableView&) {
  return 2;
}

// The add-device section has its one row even when no device is listed, so the help can be reached
// from an empty list.
std::int32_t DeviceListTableViewController::numberOfRowsInSection(platform::TableView&,
                                                                  std::int32_t section) {
  PLATFORM_ASSERT(section == kDevicesSection || section == kAddDeviceSection,
                  platform::format("Unknown section %ld", static_cast<long>(section)));
  return section == kDevicesSection ? static_cast<std::int32_t>(devices_.size()) : 1;
}

std::shared_ptr<platform::TableViewCell> DeviceListTableViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  PLATFORM_ASSERT(indexPath.section == kDevicesSection || indexPath.section == kAddDeviceSection,
                  platform::format("Unknown section %ld", static_cast<long>(indexPath.section)));
  if (indexPath.section == kDevicesSection) {
    auto cell = std::dynamic_pointer_cast<DeviceListTableViewDeviceCell>(
        tableView.dequeueReusableCellWithIdentifier(
            DeviceListTableViewDeviceCell::kReuseIdentifier));
    if (!cell) {
      cell = platform::View::make<DeviceListTableViewDeviceCell>(
          {}, DeviceListTableViewDeviceCell::kReuseIdentifier);
    }
    // Set on reused cells as well, which still carry the name of the device they showed before.
    // at() throws if the table asks for a row that devices_ doesn't have, rather than reading past
    // its end.
    cell->setDeviceName(devices_.at(indexPath.row)->friendlyName().value_or(""));
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<DeviceListTableViewActionCell>(
      tableView.dequeueReusableCellWithIdentifier(DeviceListTableViewActionCell::kReuseIdentifier));
  if (!cell) {
    cell = platform::View::make<DeviceListTableViewActionCell>(
        {}, platform::TableViewCellStyle::Default, DeviceListTableViewActionCell::kReuseIdentifier);
    // Font and pictures are set once, when the cell is made, and stay through reuse. Without this
    // font the label keeps the one it has.
    if (auto font = platform::Font::withName("HelveticaNeue-Light", kAddDeviceFontSize))
      cell->textLabel()->setFont(*font);
    cell->setUnshadedImage(AppImageNamed("device_list_add"));
    cell->setShadedImage(AppImageNamed("device_list_add_inv"));
  }
  cell->textLabel()->setText(AppLocalizedString("DEVICE_LIST_ADD_DEVICE"));
  return cell;
}

std::optional<float> DeviceListTableViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                            platform::IndexPath) {
  return kDeviceRowHeight;
}

bool DeviceListTableViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                            platform::IndexPath indexPath) {
  // On a phone the mark goes at once, as the choice opens a page of its own; on a tablet it stays,
  // to show what the right pane belongs to.
  if (!VELIsPadIdiom()) tableView.deselectRowAtIndexPath(indexPath, true);
  selectedDevice_.reset();
  // Stored before the choice is acted on, because the split view may call rightPaneDidChange()
  // during it. That can remove a row above and store the shifted path, which a later assignment
  // here would overwrite.
  lastSelectedPath_ = indexPath;
  if (indexPath.section == kAddDeviceSection) {
    didSelectAddDevice();
  } else {
    didSelectDevice(devices_.at(indexPath.row));
  }
  return true;
}

// The event's value is the number of devices listed at the tap, a kept one included: 3 for three
// rows. It has no duration.
void DeviceListTableViewController::didSelectAddDevice() {
  addAnalyticsEvent(kAddDeviceEvent, now(), std::nullopt,
                    static_cast<std::int64_t>(devices_.size()));
  if (const auto split = deviceListSplitViewController(*this)) {
    split->setState(DeviceListSplitViewController::kStateAddDeviceHelp);
  } else if (context_->addDeviceHelp) {
    push(context_->addDeviceHelp());
  }
}

void DeviceListTableViewController::didSelectDevice(
    const std::shared_ptr<SetupPlixDevice>& device) {
  // Set before the split view is told, since its callback looks up the version-error page's row
  // through this field.
  if (VELIsPadIdiom()) selectedDevice_ = device;
  const auto split = deviceListSplitViewController(*this);
  // A known protocol leads to the settings, an unknown one to the version error. Either goes to
  // the right pane if there is a split view and is pushed otherwise; with no version-error maker
  // in the context, nothing opens.
  if (device->hasKnownSetupProtocol()) {
    if (split)
      split->setSelectedDevice(device);
    else
      push(SettingsDeviceViewController::create(device, context_));
  } else if (split) {
    split->setState(DeviceListSplitViewController::kStateVersionError);
  } else if (context_->versionError) {
    push(context_->versionError());
  }
}

// Without a page, or outside a navigation controller, the tap has no effect.
void DeviceListTableViewController::push(
    const std::shared_ptr<platform::ViewController>& controller) {
  if (!controller) return;
  if (const auto navigation = vel_navigationController(*this))
    navigation->pushViewController(controller, true);
}

void DeviceListTableViewController::popoverDialogDidDismiss(PsuedoVELPopoverDialog&) {
  popover_.reset();
}

// Must accept the same names that performAction() handles; the rest is left to the base class in
// both.
bool DeviceListTableViewController::canPerformAction(std::string_view action,
                                                     const platform::Responder* sender) const {
  return action == kNavButtonAction || PlainTableViewController::canPerformAction(action, sender);
}

void DeviceListTableViewController::performAction(std::string_view action,
                                                  platform::Responder* sender) {
  if (action == kNavButtonAction)
    didTapNavButton();
  else
    PlainTableViewController::performAction(action, sender);
}

// Shows the side panel if the window's root is a panel controller. With no app, no window or
// another kind of root, it does nothing.
void DeviceListTableViewController::didTapNavButton() {
  const auto app = AppDelegate::shared();
  const auto window = app ? app->window() : nullptr;
  if (const auto panel = std::dynamic_pointer_cast<VELPanelViewController>(
          window ? window->rootViewController() : nullptr)) {
    panel->setPanelHidden(false, true);
  }
}
