#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "halcrest_user_settings_root.pb.h"
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewControllerDelegate.h"
#include "idle-screen/UI/HalcrestSettingsBaseViewController.h"
#include "idle-screen/UI/HalcrestSettingsSectionData.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"

namespace platform {
class Switch;
}
class BannerHeaderView;
class HalcrestEmptyView;
class SpinnerView;

// The idle-screen settings, one level of the setting-description tree per screen: the node's
// children become sections of switches, radio lists and rows that lead to the next level (or
// to the photos and linked-device screens). Every change goes into the shared settings at once
// and is handed to the manager, which groups the saves. Main thread only.
class HalcrestSettingsViewController : public HalcrestSettingsBaseViewController,
                                       public HalcrestMultipleSelectDeviceViewControllerDelegate {
 public:
  enum State : int { kStateNormal = 0, kStateNoLinkedDevice = 1 };
  // Shared by every settings screen, edited in place.
  using Settings = std::shared_ptr<halcrest::UserSettings>;
  using Metadata = halcrest::UserSettingMetadata;

  static constexpr float kSettingsRowHeight = 77;
  static constexpr float kBannerSpacing = 10;

  // The root level; settings and metadata are loaded when the screen comes into view.
  explicit HalcrestSettingsViewController(int state = kStateNormal);
  // A nested level.
  HalcrestSettingsViewController(Settings settings, Metadata settingMetadata);
  ~HalcrestSettingsViewController() override;

  int state() const { return state_; }
  // 0 or 1; any other value is a programming error.
  void setState(int state);
  const Settings& settings() const { return settings_; }
  const std::optional<Metadata>& settingMetadata() const { return settingMetadata_; }
  const std::vector<HalcrestSettingsSectionData>& sections() const { return sections_; }
  bool hasTopLevelToggleSetting() const { return hasTopLevelToggleSetting_; }
  bool topLevelSettingEnabled() const { return topLevelSettingEnabled_; }

  void presentSelectDevicesController();
  void loadOptions();
  void initializeData();
  void didChangeSettings(const platform::Notification& notification);
  void didChangeSwitchValue(platform::Switch& sender);
  void didDismiss(HalcrestMultipleSelectDeviceViewController& controller, bool success) override;

  std::shared_ptr<platform::TableViewCell> headerSwitchCellForTableView(
      platform::TableView& tableView);
  std::shared_ptr<platform::TableViewCell> switchCellForTableView(platform::TableView& tableView,
                                                                  const Metadata& metadata);
  std::shared_ptr<platform::TableViewCell> detailCellForTableView(platform::TableView& tableView,
                                                                  const Metadata& metadata);
  std::shared_ptr<platform::TableViewCell> radioCellForTableView(platform::TableView& tableView,
                                                                 const Metadata& metadata);

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Table
  std::optional<std::int32_t> numberOfSectionsInTableView(platform::TableView& tableView) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<std::string> titleForHeaderInSection(platform::TableView& tableView,
                                                     std::int32_t section) override;
  std::optional<std::string> titleForFooterInSection(platform::TableView& tableView,
                                                     std::int32_t section) override;
  std::optional<std::shared_ptr<platform::View>> viewForHeaderInSection(
      platform::TableView& tableView, std::int32_t section) override;
  std::optional<float> heightForHeaderInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  bool isHeaderSection(std::int32_t section) const {
    return hasTopLevelToggleSetting_ && section == 0;
  }
  const Metadata& metadataAt(platform::IndexPath indexPath) const;
  void applyState();
  void updateBanner();
  std::shared_ptr<platform::Switch> makeSwitch();
  void chooseRadioOption(platform::IndexPath indexPath);
  void changeTopLevelSetting(bool enabled);
  void updateTopLevelSettingFromDependents();
  void save();
  void startSpinner();
  void stopSpinner();
  void showLoadingError();

  // Made for the root of the tree, which it loads itself.
  bool isRoot_ = false;
  int state_ = kStateNormal;
  Settings settings_;
  std::optional<Metadata> settingMetadata_;
  std::vector<HalcrestSettingsSectionData> sections_;
  std::shared_ptr<BannerHeaderView> headerView_;
  std::shared_ptr<HalcrestEmptyView> emptyView_;
  std::shared_ptr<SpinnerView> spinner_;
  bool hasTopLevelToggleSetting_ = false;
  bool topLevelSettingEnabled_ = false;
  platform::NotificationToken settingsObserver_;
};
