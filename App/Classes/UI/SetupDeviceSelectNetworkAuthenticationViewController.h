#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/SetupNetworkSelection.h"
#include "App/Classes/App/SetupSession.h"
#include "App/Classes/UI/SetupListViewController.h"
#include "platform/core/PassKey.h"

// The four security types a network typed in by hand may have; choosing one sets the chosen
// network's type and returns to the form.
class SetupDeviceSelectNetworkAuthenticationViewController : public SetupListViewController,
                                                             public SetupSessionDelegate {
 public:
  static constexpr const char* kCellIdentifier = "CellIdentifier";

  static std::shared_ptr<SetupDeviceSelectNetworkAuthenticationViewController> create(
      std::shared_ptr<SetupSession> session);
  SetupDeviceSelectNetworkAuthenticationViewController(
      platform::PassKey<SetupDeviceSelectNetworkAuthenticationViewController>,
      std::shared_ptr<SetupSession> session);

  static long authTypeForRow(std::int32_t row);
  // The type's shown name; none for a type the list does not offer.
  static std::optional<std::string> stringForSupportedAuthType(long authType);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  std::shared_ptr<SetupSession> session_;
  SetupNetworkSelection selection_;
  std::optional<platform::IndexPath> selectedIndexPath_;
};
