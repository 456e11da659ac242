#pragma once

#include <memory>
#include <string_view>

#include "App/Classes/App/SetupNetworkSelection.h"
#include "App/Classes/App/SetupSession.h"
#include "App/Classes/UI/SetupListViewController.h"
#include "platform/core/PassKey.h"
#include "ui-toolkit/common/VELButton.h"

class LoadingViewController;

// The networks the device found, then a row for an other network, with a scan-again button
// under the list. Choosing a row makes it the session's network and returns to the form.
class SetupDeviceSelectNetworkViewController : public SetupListViewController,
                                               public SetupSessionDelegate {
 public:
  static constexpr const char* kCellIdentifier = "Identifier";
  static constexpr const char* kReScanButtonIdentifier = "SetupReScanButton";
  static constexpr std::string_view kReScanAction = "didTapReScanButton:";
  static constexpr std::string_view kRetryAction = "didTapRetry";
  static constexpr std::string_view kAbortAction = "didTapAbort";

  static std::shared_ptr<SetupDeviceSelectNetworkViewController> create(
      std::shared_ptr<SetupSession> session);
  SetupDeviceSelectNetworkViewController(platform::PassKey<SetupDeviceSelectNetworkViewController>,
                                         std::shared_ptr<SetupSession> session);

  // Shows the progress overlay while the session waits for a scan result, and takes it away
  // (with the list reloaded) when the result is in.
  void updateLoadingState();
  bool isLoading() const { return isLoading_; }
  void didTapReScanButton();
  void didTapRetry();
  void didTapAbort();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<float> heightForFooterInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  std::optional<std::shared_ptr<platform::View>> viewForFooterInSection(
      platform::TableView& tableView, std::int32_t section) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

  void setupSessionDidGetWiFiNetworks(SetupSession& session,
                                      const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupSessionDidFailToGetWiFiNetworks(
      SetupSession& session, const std::shared_ptr<SetupPlixDevice>& device) override;

 private:
  void popToForm();

  std::shared_ptr<SetupSession> session_;
  SetupNetworkSelection selection_;
  std::shared_ptr<VELButton> reloadButton_;
  std::shared_ptr<LoadingViewController> loadingViewController_;
  bool isLoading_ = false;
  bool hasAppeared_ = false;
};
