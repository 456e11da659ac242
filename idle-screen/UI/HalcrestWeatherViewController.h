#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "halcrest_user_settings_root.pb.h"
#include "idle-screen/UI/HalcrestSettingsBaseViewController.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"

namespace platform {
class Switch;
}

// The weather setting: weather on or off, the places whose weather the idle screen shows (added
// through the location search, removed after a confirmation), the temperature unit and whether
// the devices' own locations are used too. Reads the stored values once, when made, and saves
// the five weather settings after every change. Main thread only.
class HalcrestWeatherViewController : public HalcrestSettingsBaseViewController {
 public:
  using Settings = std::shared_ptr<halcrest::UserSettings>;
  enum TemperatureFormat : int { kCelsius = 0, kFahrenheit = 1 };
  enum Section : std::int32_t {
    kWeatherSection = 0,
    kLocationsSection = 1,
    kTemperatureSection = 2,
    kDeviceLocationSection = 3,
  };

  HalcrestWeatherViewController(Settings settings, halcrest::UserSettingMetadata settingMetadata);
  ~HalcrestWeatherViewController() override;

  const std::vector<halcrest::Location>& locations() const { return locations_; }
  bool weatherEnabled() const { return weatherEnabled_; }
  int sectionCount() const { return sectionCount_; }
  int temperatureFormat() const { return temperatureFormat_; }
  bool useKestrelboxLocation() const { return useKestrelboxLocation_; }

  void initializeDataModel();
  void saveSettings();
  // Asks before removing; an index beyond the places is a programming error.
  void removeLocationAtIndex(std::int32_t index);
  void didAddWeatherLocation(const platform::Notification& notification);
  void didChangeWeatherSwitchValue(platform::Switch& sender);
  void didChangeKestrelboxLocationSwitchValue(platform::Switch& sender);

  std::shared_ptr<platform::TableViewCell> weatherSwitchCellForTableView(
      platform::TableView& tableView);
  std::shared_ptr<platform::TableViewCell> locationCellForTableView(platform::TableView& tableView,
                                                                    std::int32_t index);
  std::shared_ptr<platform::TableViewCell> addLocationCellForTableView(
      platform::TableView& tableView);
  std::shared_ptr<platform::TableViewCell> temperaturePreferenceCellForTableView(
      platform::TableView& tableView, int format);
  std::shared_ptr<platform::TableViewCell> kestrelboxLocationCellForTableView(
      platform::TableView& tableView);

  void loadView() override;
  bool controllerDidPush(bool animated) override;
  bool controllerWillPop(bool animated) override;

  // Table
  std::optional<std::int32_t> numberOfSectionsInTableView(platform::TableView& tableView) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<std::string> titleForHeaderInSection(platform::TableView& tableView,
                                                     std::int32_t section) override;
  std::optional<std::string> titleForFooterInSection(platform::TableView& tableView,
                                                     std::int32_t section) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  std::shared_ptr<platform::Switch> makeSwitch(
      void (HalcrestWeatherViewController::*action)(platform::Switch&));
  void presentLocationSearch();
  void chooseTemperatureFormat(int format);
  void removeLocation(std::int32_t index);

  Settings settings_;
  halcrest::UserSettingMetadata settingMetadata_;
  std::vector<halcrest::Location> locations_;
  // Held while the places change on a search result.
  std::mutex locationsLock_;
  bool weatherEnabled_ = false;
  int sectionCount_ = 1;
  int temperatureFormat_ = kCelsius;
  bool useKestrelboxLocation_ = false;
  platform::NotificationToken locationObserver_;
};
