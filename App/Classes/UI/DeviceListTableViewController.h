#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "App/Classes/UI/DeviceScreenContext.h"
#include "App/Classes/UI/PlainTableViewController.h"
#include "App/Classes/UI/PsuedoVELPopoverDialogDelegate.h"
#include "SetupLib/Source/SetupDeviceScannerListener.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/ui/IndexPath.h"

// The devices on the home network that the app's set-up device scanner sees, sorted by name,
// and a row that leads to the help for adding a new device. Choosing a device opens its
// settings (or the version error when the app doesn't know its set-up protocol); inside the
// tablet split view the right pane shows them instead, and the list marks the row of what the
// pane shows. The device the pane shows stays listed while a new scan has yet to report it
// online: it goes when the pane lets it go. It follows the scanner only while on screen. Main
// thread only.
class DeviceListTableViewController : public PlainTableViewController,
                                      public SetupDeviceScannerListener,
                                      public PsuedoVELPopoverDialogDelegate {
 public:
  static constexpr std::int32_t kDevicesSection = 0;
  static constexpr std::int32_t kAddDeviceSection = 1;
  static constexpr std::string_view kNavButtonAction = "didTapNavButton:";

  static std::shared_ptr<DeviceListTableViewController> create(
      std::shared_ptr<const DeviceScreenContext> context = DeviceScreenContext::standard());
  explicit DeviceListTableViewController(std::shared_ptr<const DeviceScreenContext> context);

  const std::vector<std::shared_ptr<SetupPlixDevice>>& devices() const { return devices_; }
  const std::shared_ptr<SetupPlixDevice>& selectedDevice() const { return selectedDevice_; }
  const std::optional<platform::IndexPath>& lastSelectedPath() const { return lastSelectedPath_; }

  // Inserts before the first device whose name doesn't sort before its name (case-insensitive).
  void addDevice(const std::shared_ptr<SetupPlixDevice>& device, bool updateTableView);

  // Told by the tablet split view after each change of its right pane, at once.
  void rightPaneDidChange();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Scanner.
  void scanStarted() override;
  void scanStopped() override;
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupDeviceWasUpdated(const std::shared_ptr<SetupPlixDevice>& device) override;

  // Table.
  std::optional<std::int32_t> numberOfSectionsInTableView(platform::TableView&) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<float> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

  // The popover slot is let go once its dialog goes.
  const std::shared_ptr<PsuedoVELPopoverDialog>& popover() const { return popover_; }
  void popoverDialogDidDismiss(PsuedoVELPopoverDialog& dialog) override;

  // The side-panel button.
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  std::shared_ptr<SetupDeviceScannerListener> listenerPointer();
  void addAnalyticsEvent(std::int32_t type, std::optional<double> startTime,
                         std::optional<double> duration, std::optional<std::int64_t> value);
  void reselectOnTablet();
  // The device whose settings the tablet split view's right pane shows, else none.
  std::shared_ptr<SetupPlixDevice> deviceShownOnTheRight() const;
  // Lists the device shown on the right when the scanner doesn't (yet).
  void keepDeviceShownOnTheRight();
  void unlist(std::vector<std::shared_ptr<SetupPlixDevice>>::const_iterator entry);
  // Inside the tablet split view, the row of what its right pane shows: the add-device row, or
  // the row of the device shown while it is listed.
  std::optional<platform::IndexPath> rowShownOnTheRight() const;
  // Marks that row again, or none when the pane shows none: a reload unmarks every row, and the
  // device shown may be listed anew.
  void markRowShownOnTheRight();
  void didSelectAddDevice();
  void didSelectDevice(const std::shared_ptr<SetupPlixDevice>& device);
  void push(const std::shared_ptr<platform::ViewController>& controller);
  void didTapNavButton();

  std::shared_ptr<const DeviceScreenContext> context_;
  std::vector<std::shared_ptr<SetupPlixDevice>> devices_;
  std::shared_ptr<SetupPlixDevice> selectedDevice_;
  // Listed only because the right pane shows it.
  std::shared_ptr<SetupPlixDevice> keptForThePane_;
  std::optional<platform::IndexPath> lastSelectedPath_;
  std::shared_ptr<PsuedoVELPopoverDialog> popover_;
};
