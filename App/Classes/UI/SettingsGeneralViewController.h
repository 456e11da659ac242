#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/CheckForOffersAsyncOperation.h"
#include "App/Classes/App/SetupDeviceUpdateListener.h"
#include "App/Classes/UI/OneTimeLoadingWebViewControllerDelegate.h"
#include "App/Classes/UI/SettingsGeneralView.h"
#include "SetupLib/Source/PlixOptIn.h"
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "analytics.pb.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

class LoadingViewController;

// The general page of a device's settings: its facts, its two opt-ins, its licence pages, the
// offers check, reboot and factory reset. Each action that talks to the device runs as a queue
// of one set-up operation behind a loading overlay, with at most one queue of each kind. A
// reboot or reset ends the page: the device leaves the list and the user is taken back. Main
// thread only.
class SettingsGeneralViewController : public platform::ViewController,
                                      public OneTimeLoadingWebViewControllerDelegate,
                                      public VELUIViewController {
 public:
  static constexpr const char* kSupportSiteHost = "support.veltra.example";
  enum RebootMode : long { kRebootNow = 0, kFactoryReset = 1, kRebootToUpdate = 2 };

  // Reboot to install a waiting update, else reboot now.
  static long rebootModeForDevice(const SetupPlixDevice& device) {
    return device.hasUpdate() ? kRebootToUpdate : kRebootNow;
  }

  static std::shared_ptr<SettingsGeneralViewController> create(
      std::shared_ptr<SetupPlixDevice> device);
  explicit SettingsGeneralViewController(std::shared_ptr<SetupPlixDevice> device);

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  std::shared_ptr<SettingsGeneralView> settingsGeneralView();
  const std::shared_ptr<LoadingViewController>& loadingViewController() const {
    return loadingViewController_;
  }
  // The licence pages.
  std::optional<platform::Url> openSourceLicensesURL() const;
  static platform::Url otherLicensesURL();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  std::optional<bool> extendsToTopEdge() const override { return false; }

  void updateDeviceInfo();

  // Taps.
  void didTapSendCrashReportsCheckbox();
  void didTapSendDeviceIDCheckbox();
  void didTapCheckOffersButton();
  void didTapReboot();
  void didTapReset();
  void didTapOpenSourceLicenses();
  void didTapOtherLicenses();
  // Confirmed actions.
  void checkForOffers();
  void confirmReboot();
  void confirmReset();

  void updateDeviceWithOptIn(const PlixOptIn& optIn);
  void rebootWithMode(long mode, const std::string& loadingText);

  void oneTimeLoadingWebViewControllerDidFailLoadWithError(
      OneTimeLoadingWebViewController& controller, const platform::Error& error) override;

  // Queue ends.
  void updateOptInOperationQueue(SequentialAsyncOperationQueue& queue,
                                 const std::optional<platform::Error>& error,
                                 const std::any& contextInfo);
  void checkForOffersQueue(SequentialAsyncOperationQueue& queue,
                           const std::optional<platform::Error>& error,
                           const std::any& contextInfo);
  void rebootOperationQueue(SequentialAsyncOperationQueue& queue,
                            const std::optional<platform::Error>& error,
                            const std::any& contextInfo);

 private:
  std::shared_ptr<SettingsGeneralViewController> self();
  PlixOptIn currentOptIn() const;
  void wire(platform::Control& control, void (SettingsGeneralViewController::*action)());
  void showConfirmation(void (SettingsGeneralViewController::*action)(),
                        const std::string& actionKey, const std::string& titleKey,
                        const std::optional<std::string>& subtitleKey);
  void presentLoading(const std::string& loadingText);
  // Clears the kept queue after checking it is the finished one, and takes the overlay away.
  void endQueue(std::shared_ptr<SequentialAsyncOperationQueue>& kept,
                SequentialAsyncOperationQueue& finished);
  void pushLicensePage(const platform::Url& url, const std::string& titleKey);
  void leaveAfterReboot();

  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<LoadingViewController> loadingViewController_;
  std::shared_ptr<SequentialAsyncOperationQueue> updateOptInQueue_;
  std::shared_ptr<SequentialAsyncOperationQueue> checkOffersQueue_;
  std::shared_ptr<SequentialAsyncOperationQueue> rebootQueue_;
  std::shared_ptr<CheckForOffersAsyncOperation> checkOffersOperation_;
  std::optional<plxl::PLXLEvent> checkOffersEvent_;
  std::shared_ptr<SetupDeviceUpdateListener> deviceUpdates_;
};
