#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "App/Classes/App/SetupDeviceUpdateListener.h"
#include "App/Classes/UI/DeviceScreenContext.h"
#include "App/Classes/UI/PlainTableViewController.h"
#include "App/Classes/UI/SettingsDeviceFooterButtonView.h"
#include "SetupLib/Source/SetupPlixDevice.h"

// The settings of one device on the home network: its name, Wi-Fi network, time zone, locale,
// time format (for builds that have it) and general page, each leading to its own screen, with
// a feedback button under the table. Everything comes from the shared device record, so the
// rows show a change made on a pushed screen on return. Main thread only.
class SettingsDeviceViewController : public PlainTableViewController {
 public:
  enum Row : std::int32_t {
    kRowName = 0,
    kRowNetwork = 1,
    kRowTimeZone = 2,
    kRowLocale = 3,
    kRowTimeFormat = 4,
    kRowGeneral = 5,
  };
  static constexpr const char* kReuseIdentifier = "DeviceInfoCell";

  static std::shared_ptr<SettingsDeviceViewController> create(
      std::shared_ptr<SetupPlixDevice> device,
      std::shared_ptr<const DeviceScreenContext> context = DeviceScreenContext::standard());
  SettingsDeviceViewController(std::shared_ptr<SetupPlixDevice> device,
                               std::shared_ptr<const DeviceScreenContext> context);

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  // Shows another device (the tablet split view keeps one screen for all).
  void setDevice(std::shared_ptr<SetupPlixDevice> device);
  bool showTimeFormat() const;
  const std::shared_ptr<SettingsDeviceFooterButtonView>& footerButtonView() const {
    return footerView_;
  }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didTapFeedback();

  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<float> heightForFooterInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  std::optional<std::shared_ptr<platform::View>> viewForFooterInSection(
      platform::TableView& tableView, std::int32_t section) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  // The row of the full table that a displayed row stands for.
  Row rowForDisplayedRow(std::int32_t row) const;
  std::string detailText(Row row) const;
  std::shared_ptr<platform::ViewController> screenForRow(Row row);
  void push(const std::shared_ptr<platform::ViewController>& controller);
  void refresh();

  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<const DeviceScreenContext> context_;
  std::shared_ptr<SettingsDeviceFooterButtonView> footerView_;
  std::shared_ptr<SetupDeviceUpdateListener> deviceUpdates_;
};
