#include <gtest/gtest.h>

#include <filesystem>

#include "App/Classes/UI/DeviceListSplitViewController.h"
#include "App/Classes/UI/DeviceListTableViewController.h"
#include "App/Classes/UI/SettingsDeviceViewController.h"
#include "App/Classes/UI/tests/AppScreensTestSupport.h"
#include "platform/text/PangoTextEngine.h"

namespace {

// The device list and a device's settings drawn with the real text engine and the pinned fonts.
class DeviceScreensSnapshotTest : public appscreenstest::AppScreensTest {
 protected:
  explicit DeviceScreensSnapshotTest(
      platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : AppScreensTest(std::move(profile)) {
    // Found devices come from a search under way; the list keeps them.
    scanner()->startScan();
  }

  void expectSnapshot(const std::string& name,
                      platform::SnapshotComparison::Tolerance tolerance = {}) {
    ui.run(1);
    const auto result =
        driver.compareSnapshot(std::filesystem::path(APP_UI_SNAPSHOT_DIR) / name, tolerance);
    EXPECT_TRUE(result.matches()) << result.message();
  }

  platform::ScopedTextEngine pango{platform::PangoTextEngine::create()};
};

TEST_F(DeviceScreensSnapshotTest, DeviceList) {
  scanner()->addSetupDevice(device("Living Room", "a"));
  scanner()->addSetupDevice(device("Bedroom", "b"));
  showInNavigation(DeviceListTableViewController::create());
  expectSnapshot("device-list.png");
}

TEST_F(DeviceScreensSnapshotTest, DeviceSettings) {
  auto record = device("Living Room", "a");
  record->setBuildVersion("15338");
  record->setSsid("Home");
  record->setTimeZone(PlixTimeZone("Europe/Berlin", "Berlin", 60));
  showInNavigation(SettingsDeviceViewController::create(record));
  expectSnapshot("device-settings.png");
}

// A name of wide letters too long for its row: cut at its end beside the whole "Name".
TEST_F(DeviceScreensSnapshotTest, DeviceSettingsWithALongName) {
  auto record = device(std::string(24, 'W'), "a");
  record->setBuildVersion("15338");
  record->setSsid("Home");
  showInNavigation(SettingsDeviceViewController::create(record));
  // The label is a small part of the screen: fewer pixels than usual may differ.
  expectSnapshot("device-settings-long-name.png", {.differingFraction = 0.0004});
}

class PadDeviceScreensSnapshotTest : public DeviceScreensSnapshotTest {
 protected:
  PadDeviceScreensSnapshotTest() : DeviceScreensSnapshotTest(platform::PlatformProfile::pad()) {}
};

TEST_F(PadDeviceScreensSnapshotTest, SplitViewWithTheChosenDevice) {
  auto attic = device("Attic Room", "a");
  attic->setBuildVersion("15338");
  attic->setSsid("Home");
  attic->setTimeZone(PlixTimeZone("Europe/Berlin", "Berlin", 60));
  scanner()->addSetupDevice(attic);
  scanner()->addSetupDevice(device("Bedroom", "b"));
  const auto split = DeviceListSplitViewController::create();
  show(split);
  const auto& table = split->masterViewController()->tableView();
  driver.tap(*table->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
  ASSERT_EQ(split->selectedDevice(), attic);
  expectSnapshot("device-list-split-chosen-device-pad.png");
}

}  // namespace
