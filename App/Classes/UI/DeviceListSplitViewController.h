#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "App/Classes/UI/DeviceScreenContext.h"
#include "SetupLib/Source/SSDPDeviceRecord.h"
#include "SetupLib/Source/SSDPDeviceScanner.h"
#include "SetupLib/Source/SetupDeviceScannerListener.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/Timer.h"
#include "platform/ui/SplitViewController.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

class DeviceListTableViewController;
class SettingsDeviceViewController;

// The device list on a tablet: the list on the left and, on the right, a no-selection page, the
// add-device help, the version error or the chosen device's settings. When the shown device
// leaves the network the right pane goes back to the no-selection page. A scan that starts anew
// (the app back from the background) waits for the device shown: while it answers the scan's
// searches the pane keeps it, however long its info takes to read; silent for as long as a
// device takes to be reported gone, it has left. The list keeps its row meanwhile, and is told
// each change of the pane. Main thread only.
class DeviceListSplitViewController : public platform::SplitViewController,
                                      public platform::SplitViewControllerDelegate,
                                      public SetupDeviceScannerListener {
 public:
  enum State : std::int32_t {
    kStateNoSelection = 0,
    kStateAddDeviceHelp = 1,
    kStateDevice = 2,
    kStateVersionError = 3,
  };

  static std::shared_ptr<DeviceListSplitViewController> create(
      std::shared_ptr<const DeviceScreenContext> context = DeviceScreenContext::standard());
  explicit DeviceListSplitViewController(std::shared_ptr<const DeviceScreenContext> context);
  // Leaves the scanner's listeners.
  ~DeviceListSplitViewController() override;

  std::int32_t state() const { return state_; }
  // 0, 1 or 3: clears the selected device and shows that page.
  void setState(std::int32_t state);
  const std::shared_ptr<SetupPlixDevice>& selectedDevice() const { return selectedDevice_; }
  // None shows the no-selection page.
  void setSelectedDevice(const std::shared_ptr<SetupPlixDevice>& device);

  const std::shared_ptr<DeviceListTableViewController>& masterViewController() const {
    return masterViewController_;
  }
  const std::shared_ptr<VELUINavigationController>& masterViewNavigationController() const {
    return masterViewNavigationController_;
  }
  // Made with the device screen on first use; needs a selected device.
  std::shared_ptr<VELUINavigationController> detailViewNavigationController();
  const std::shared_ptr<SettingsDeviceViewController>& detailViewController() const {
    return detailViewController_;
  }

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) const override {
    return true;
  }
  std::optional<bool> splitViewControllerShouldHideViewController(
      platform::SplitViewController&, platform::ViewController&,
      platform::InterfaceOrientation) override {
    return false;
  }

  // How long the device shown may stay silent to a new scan, from the scan's start or its last
  // answer, before it counts as gone: as long as a device that stops answering takes to be
  // reported gone.
  static constexpr double kFindAgainTime =
      SSDPDeviceRecord::kExpiryInterval + SSDPDeviceScanner::kExpirySweepInterval;

  void scanStarted() override;
  void scanStopped() override;
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupDeviceDidAnswerSearch(const std::string& deviceID) override;

 private:
  void waitForSelectedDevice();
  void selectedDeviceFellSilent(platform::Timer& timer);
  void showDetail(const std::shared_ptr<platform::ViewController>& controller);
  std::shared_ptr<platform::ViewController> noSelectionViewController();
  std::shared_ptr<platform::ViewController> addDeviceHelpViewController();
  std::shared_ptr<platform::ViewController> versionErrorViewController();

  std::shared_ptr<const DeviceScreenContext> context_;
  std::shared_ptr<DeviceListTableViewController> masterViewController_;
  std::shared_ptr<VELUINavigationController> masterViewNavigationController_;
  std::int32_t state_ = kStateNoSelection;
  std::shared_ptr<SetupPlixDevice> selectedDevice_;
  std::shared_ptr<SettingsDeviceViewController> detailViewController_;
  std::shared_ptr<VELUINavigationController> detailViewNavigationController_;
  std::shared_ptr<platform::ViewController> noSelectionViewController_;
  std::shared_ptr<platform::ViewController> addDeviceHelpViewController_;
  std::shared_ptr<platform::ViewController> versionErrorViewController_;
  // While a new scan has yet to report the device shown online: due when it has been silent
  // too long.
  std::shared_ptr<platform::Timer> findAgain_;
};

// The tablet device-list split view that holds the controller, else none.
std::shared_ptr<DeviceListSplitViewController> deviceListSplitViewController(
    const platform::ViewController& controller);
