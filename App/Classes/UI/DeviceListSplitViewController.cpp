/*
 * Runs a screen of two panes: the device list stays in the master pane, while the detail pane
 * shows the selected device or one of three pages. setState and setSelectedDevice change the
 * detail pane and keep state_, selectedDevice_ and the findAgain_ timer in step. A new scan starts
 * the timer, an answer from the selected device restarts it, the device coming online or the scan
 * stopping ends it, and its expiry clears the selection. Make objects with create, as the
 * constructor leaves the panes empty.
 */
#include "App/Classes/UI/DeviceListSplitViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/DeviceListTableViewController.h"
#include "App/Classes/UI/DiscoverAppsView.h"
#include "App/Classes/UI/SettingsDeviceViewController.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace {

// A page of its own for each pane that has no screen of its own to show.
std::shared_ptr<platform::ViewController> madeOrPlain(
    const DeviceScreenContext::ScreenMaker& maker) {
  // A missing maker and a maker that returns null both end in a blank controller, so callers never
  // get null.
  auto controller = maker ? maker() : nullptr;
  return controller ? controller : std::make_shared<platform::ViewController>();
}

}  // namespace

std::shared_ptr<DeviceListSplitViewController> deviceListSplitViewController(
    const platform::ViewController& controller) {
  // Null when the controller is in no split view, or in one of another class.
  return std::dynamic_pointer_cast<DeviceListSplitViewController>(controller.splitViewController());
}

std::shared_ptr<DeviceListSplitViewController> DeviceListSplitViewController::create(
    std::shared_ptr<const DeviceScreenContext> context) {
  auto split = std::make_shared<DeviceListSplitViewController>(std::move(context));
  split->masterViewController_ = DeviceListTableViewController::create(split->context_);
  split->masterViewNavigationController_ =
      VELUINavigationController::create(split->masterViewController_);
  split->masterViewNavigationController_->setWantsFullScreenLayout(false);
  split->setViewControllers(
      {split->masterViewNavigationController_, split->noSelectionViewController()});
  return split;
}

DeviceListSplitViewController::DeviceListSplitViewController(
    std::shared_ptr<const DeviceScreenContext> context)
    : context_(std::move(context)) {}

DeviceListSplitViewController::~DeviceListSplitViewController() {
  // Our entry has expired by now: clearing the expired ones takes it out.
  if (const auto app = AppDelegate::shared()) app->deviceManager()->removeSetupListener(nullptr);
}

void DeviceListSplitViewController::viewDidLoad() {
  platform::SplitViewController::viewDidLoad();
  // shared_from_this needs a shared pointer that already owns the object, as create provides.
  const auto self = std::dynamic_pointer_cast<DeviceListSplitViewController>(shared_from_this());
  setDelegate(self);
  if (const auto app = AppDelegate::shared()) app->deviceManager()->addSetupListener(self);
}

void DeviceListSplitViewController::showDetail(
    const std::shared_ptr<platform::ViewController>& controller) {
  // The alerts over the screen that gives way go with it, as cancels, as it leaves its window.
  setViewControllers({masterViewNavigationController_, controller});
}

void DeviceListSplitViewController::setState(std::int32_t state) {
  // The device state needs a device to go with it, so only setSelectedDevice enters it.
  PLATFORM_ASSERT(state != kStateDevice, "Set a device to switch to the device state");
  PLATFORM_ASSERT(
      state == kStateNoSelection || state == kStateAddDeviceHelp || state == kStateVersionError,
      platform::format("Unknown state %ld", static_cast<long>(state)));
  state_ = state;
  selectedDevice_.reset();
  // A timer left running would later replace the page chosen here with the no-selection page.
  findAgain_.reset();
  switch (state) {
    case kStateNoSelection:
      showDetail(noSelectionViewController());
      break;
    case kStateAddDeviceHelp:
      showDetail(addDeviceHelpViewController());
      break;
    // The assertion above leaves only kStateVersionError for this branch.
    default:
      showDetail(versionErrorViewController());
      break;
  }
  // Told last, when state, selection and pane agree.
  masterViewController_->rightPaneDidChange();
}

void DeviceListSplitViewController::setSelectedDevice(
    const std::shared_ptr<SetupPlixDevice>& device) {
  if (!device) {
    setState(kStateNoSelection);
    return;
  }
  // Stored before detailViewNavigationController() is called, which asserts that there is a
  // selected device and builds its first screen from it.
  const auto previous = std::exchange(selectedDevice_, device);
  state_ = kStateDevice;
  // Selecting the shown device again keeps the screens pushed for it and leaves a running timer
  // alone.
  if (previous == device) return;
  findAgain_.reset();
  const auto navigation = detailViewNavigationController();
  // With a previous device the detail stack is already in the pane, so it goes back to its root
  // and gets the new device. Otherwise a page is showing and the stack has to be put in its place.
  // That stack is either new, made with this device, or kept from before: after device A, the help
  // page and then device B, it still holds A, hence the comparison.
  if (previous) {
    navigation->popToRootViewController(false);
    detailViewController_->setDevice(device);
  } else {
    showDetail(navigation);
    if (detailViewController_->device() != device) detailViewController_->setDevice(device);
  }
  masterViewController_->rightPaneDidChange();
}

std::shared_ptr<VELUINavigationController>
DeviceListSplitViewController::detailViewNavigationController() {
  PLATFORM_ASSERT(selectedDevice_ != nullptr,
                  "Can't get detailViewNavigationController without a selected device");
  // Made for the first selected device and then reused for later ones; memory warnings do not drop
  // it.
  if (!detailViewNavigationController_) {
    detailViewController_ = SettingsDeviceViewController::create(selectedDevice_, context_);
    detailViewNavigationController_ = VELUINavigationController::create(detailViewController_);
    detailViewNavigationController_->setWantsFullScreenLayout(false);
  }
  return detailViewNavigationController_;
}

void DeviceListSplitViewController::scanStarted() {
  // The new scan lists none of the devices found before; the one shown has to be found again.
  if (selectedDevice_) waitForSelectedDevice();
}

void DeviceListSplitViewController::waitForSelectedDevice() {
  const auto self = std::dynamic_pointer_cast<DeviceListSplitViewController>(shared_from_this());
  // Replaces a timer that is already running, so each call starts the full wait again. The timer
  // holds this controller weakly and does not keep it alive.
  findAgain_ = platform::Timer::scheduledWeak(
      kFindAgainTime, std::weak_ptr(self), &DeviceListSplitViewController::selectedDeviceFellSilent,
      false);
}

void DeviceListSplitViewController::scanStopped() {
  // Nothing is found while no scan runs: the next one looks anew.
  findAgain_.reset();
}

void DeviceListSplitViewController::setupDeviceDidComeOnline(
    const std::shared_ptr<SetupPlixDevice>& device) {
  // The shown device has been found again, so the wait is over. Other devices do not affect it.
  if (selectedDevice_ && device == selectedDevice_) findAgain_.reset();
}

void DeviceListSplitViewController::setupDeviceDidGoOffline(
    const std::shared_ptr<SetupPlixDevice>& device) {
  // Only the loss of the shown device empties the pane; setState drops the timer as well.
  if (selectedDevice_ && device == selectedDevice_) setState(kStateNoSelection);
}

void DeviceListSplitViewController::setupDeviceDidAnswerSearch(const std::string& deviceID) {
  // It is there, its info still to be read: silent from now on is what counts.
  if (findAgain_ && selectedDevice_ && selectedDevice_->deviceID() == deviceID)
    waitForSelectedDevice();
}

void DeviceListSplitViewController::selectedDeviceFellSilent(platform::Timer&) {
  setState(kStateNoSelection);
}

void DeviceListSplitViewController::didReceiveMemoryWarning() {
  platform::SplitViewController::didReceiveMemoryWarning();
  // Drops the cached pages that are not showing; each is made again when next needed. With the
  // help page up the other two go, and with a device up all three do.
  if (state_ != kStateNoSelection) noSelectionViewController_.reset();
  if (state_ != kStateAddDeviceHelp) addDeviceHelpViewController_.reset();
  if (state_ != kStateVersionError) versionErrorViewController_.reset();
}

std::shared_ptr<platform::ViewController>
DeviceListSplitViewController::noSelectionViewController() {
  // Kept after the first use, so coming back to this state shows the same page until a memory
  // warning drops it.
  if (!noSelectionViewController_) {
    noSelectionViewController_ = std::make_shared<platform::ViewController>();
    auto page = platform::View::make<DiscoverAppsView>();
    page->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                              platform::AutoresizingFlexibleHeight);
    noSelectionViewController_->setView(page);
  }
  return noSelectionViewController_;
}

std::shared_ptr<platform::ViewController>
DeviceListSplitViewController::addDeviceHelpViewController() {
  // The context's maker runs on first use only, and again after a memory warning has dropped the
  // page; versionErrorViewController() works the same way.
  if (!addDeviceHelpViewController_)
    addDeviceHelpViewController_ = madeOrPlain(context_->addDeviceHelp);
  return addDeviceHelpViewController_;
}

std::shared_ptr<platform::ViewController>
DeviceListSplitViewController::versionErrorViewController() {
  if (!versionErrorViewController_)
    versionErrorViewController_ = madeOrPlain(context_->versionError);
  return versionErrorViewController_;
}
