#pragma once

#include <memory>
#include <string_view>

#include "SetupLib/Source/SetupDeviceScannerListener.h"
#include "platform/core/Timer.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

class StartupView;

// The first screen of the start state: keeps the set-up device scanner running, shows the
// searching device and moves the app to the device list as soon as a device is known; after
// 4 s without one it shows the welcome text, the two help buttons and the side-panel button.
class StartupViewController : public platform::ViewController,
                              public VELUIViewController,
                              public SetupDeviceScannerListener {
 public:
  static constexpr double kScanTimeout = 4.0;
  static constexpr std::int32_t kFirstDeviceEvent = 7;
  static constexpr std::string_view kAddDeviceHelpAction = "addDeviceHelp:";
  static constexpr std::string_view kConnectDeviceHelpAction = "connectDeviceHelp:";

  StartupViewController();

  const std::shared_ptr<StartupView>& startupView() const { return startupView_; }
  double scanStartTime() const { return scanStartTime_; }
  bool hasScanTimeoutTimer() const { return scanTimeoutTimer_ != nullptr; }

  void addDeviceHelp();
  void connectDeviceHelp();
  void scheduleScanTimeoutTimer();
  void scanTimeoutTimerDidFire(platform::Timer& timer);

  void scanStarted() override;
  void scanStopped() override {}
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>&) override {}

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::optional<bool> extendsToTopEdge() const override { return false; }
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  std::shared_ptr<SetupDeviceScannerListener> selfAsListener();

  std::shared_ptr<StartupView> startupView_;
  std::shared_ptr<platform::Timer> scanTimeoutTimer_;
  double scanStartTime_ = 0;
};
