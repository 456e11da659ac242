#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/Classes/App/SetupSession.h"
#include "App/Classes/UI/SetupListViewController.h"
#include "platform/core/PassKey.h"

class LoadingViewController;

// The set-up screen that sends the device its country: one row per country, sorted by name.
// Choosing a new one sends it through the session, which then has the device scan for networks.
class SetupDeviceSelectCountryViewController : public SetupListViewController,
                                               public SetupSessionDelegate {
 public:
  static constexpr const char* kCellIdentifier = "Identifier";

  static std::shared_ptr<SetupDeviceSelectCountryViewController> create(
      std::shared_ptr<SetupSession> session);
  SetupDeviceSelectCountryViewController(platform::PassKey<SetupDeviceSelectCountryViewController>,
                                         std::shared_ptr<SetupSession> session);

  // The codes with a name in the current locale, one per name (the first code met wins),
  // sorted by name without regard to case.
  static std::vector<std::string> sortedCountryCodes(const std::vector<std::string>& codes);
  static std::string countryName(const std::string& code);

  const std::vector<std::string>& countryCodes() const { return countryCodes_; }
  const std::optional<std::string>& selectedCountryCode() const { return selectedCountryCode_; }
  void pushNextController();

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

  bool implementsDidSetCountry() const override { return true; }
  void setupSessionDidSetCountry(SetupSession& session,
                                 const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupSessionDidFailToSetCountry(SetupSession& session,
                                       const std::shared_ptr<SetupPlixDevice>& device) override;

 private:
  void fitHeaderToTableWidth();

  std::shared_ptr<SetupSession> session_;
  std::shared_ptr<LoadingViewController> loadingViewController_;
  std::vector<std::string> countryCodes_;
  std::optional<std::string> selectedCountryCode_;
  std::shared_ptr<platform::View> headerView_;
  // The table width the banner was measured for.
  float headerWidth_ = 0;
};
