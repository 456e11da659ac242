#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string_view>

#include "SetupLib/Source/SequentialAsyncOperationQueue.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

class LoadingViewController;
class SettingsWiFiView;

// A set-up device's network and address; forgetting the network takes the device off the home
// network, so once the device has forgotten it, it leaves the app's device list and the app
// leaves its settings. A forget that failed is said in an alert and changes nothing.
class SettingsWiFiViewController : public platform::ViewController, public VELUIViewController {
 public:
  static constexpr std::string_view kForgetAction = "didTapForgetNetwork:";
  static constexpr unsigned kForgetRetryCount = 2;

  explicit SettingsWiFiViewController(std::shared_ptr<SetupPlixDevice> device);

  const std::shared_ptr<SettingsWiFiView>& settingsWiFiView() const { return settingsWiFiView_; }
  void didTapForgetNetwork();
  void confirmForgetNetwork();
  void forgetNetworkOperationQueueDidFinish(SequentialAsyncOperationQueue& queue,
                                            const std::optional<platform::Error>& error,
                                            const std::any& contextInfo);

  void loadView() override;
  void viewWillAppear(bool animated) override;
  std::optional<bool> extendsToTopEdge() const override { return false; }
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<SettingsWiFiView> settingsWiFiView_;
  std::shared_ptr<LoadingViewController> loadingViewController_;
  std::shared_ptr<SequentialAsyncOperationQueue> forgetWiFiQueue_;
};
