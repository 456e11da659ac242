/*
 * Drives the weather settings screen in a test window and checks what its table shows against what
 * gets saved. A fixture test first puts the settings it needs into the shared message, then calls
 * open(), because opening can itself store defaults. It then acts through flip(), tapRow() or
 * announce(), which reach the screen as switch taps, row taps and notifications, and reads the
 * result back with layout() and lastSavedSettings(). The death test builds the controller
 * directly, without showing it.
 */
#include "idle-screen/UI/HalcrestWeatherViewController.h"

#include "idle-screen/UI/HalcrestWeatherLocationSearchViewController.h"
#include "idle-screen/UI/tests/HalcrestSettingsTestSupport.h"
#include "idle-screen/UserSettingsLookup.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Switch.h"

namespace {

using settingstest::storedEnabled;

// The default coordinates serve tests that look at names alone; a test that checks the stored
// position passes its own.
halcrest::Location place(const std::string& name, double latitude = 1, double longitude = 2) {
  halcrest::Location location;
  location.set_locationname(name);
  location.set_latitude(latitude);
  location.set_longitude(longitude);
  return location;
}

class WeatherScreenTest : public settingstest::ScreenTest {
 protected:
  // A plain controller lies under the screen, so that a test can pop the screen and have something
  // to return to. Settings changed after this call come too late to affect what opening does.
  void open() {
    screen =
        std::make_shared<HalcrestWeatherViewController>(settings, halcrest::UserSettingMetadata());
    navigation = show(std::make_shared<platform::ViewController>());
    navigation->pushViewController(screen, false);
    env.run(1);
  }
  // Gives one list per section with the text of each row, so a whole table compares in one step. A
  // row without a cell reads "?", and a ticked row gets " ✓" after its text.
  std::vector<std::vector<std::string>> layout() {
    std::vector<std::vector<std::string>> shown;
    auto& table = *screen->tableView();
    for (int32_t section = 0; section < table.numberOfSections(); ++section) {
      shown.emplace_back();
      for (int32_t row = 0; row < table.numberOfRowsInSection(section); ++row) {
        // Each row is brought into view first, as a table may have no cell for a row that is off
        // screen.
        table.scrollToRowAtIndexPath({section, row}, platform::TableViewScrollPosition::Middle,
                                     false);
        const auto cell = table.cellForRowAtIndexPath({section, row});
        std::string text = cell ? cell->textLabel()->text() : "?";
        if (cell && cell->accessoryView() &&
            cell->accessoryView()->accessibilityIdentifier() == "list_checkmark")
          text += " ✓";
        shown.back().push_back(text);
      }
    }
    return shown;
  }
  // Taps the row's accessory, which is the switch, and not the row itself. A failed assertion here
  // ends only this helper, so the calling test still runs on.
  void flip(platform::IndexPath indexPath) {
    auto& table = *screen->tableView();
    table.scrollToRowAtIndexPath(indexPath, platform::TableViewScrollPosition::Middle, false);
    env.run(0.5);
    const auto cell = table.cellForRowAtIndexPath(indexPath);
    ASSERT_NE(cell, nullptr);
    driver.tap(*cell->accessoryView());
    env.run(1);
  }
  void announce(const halcrest::Location& location) {
    // The payload is the address of the caller's place, which therefore has to outlive the run
    // below.
    platform::NotificationCenter::defaultCenter().post(kWeatherLocationAdded, &location);
    env.run(1);
  }

  std::shared_ptr<halcrest::UserSettings> settings = std::make_shared<halcrest::UserSettings>();
  std::shared_ptr<HalcrestWeatherViewController> screen;
  std::shared_ptr<VELUINavigationController> navigation;
};

TEST_F(WeatherScreenTest, OffShowsOnlyTheSwitchAndTurningItOnShowsTheRest) {
  // With the device location already on, opening has nothing to store, which is what lets the save
  // count below be 0.
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherDeviceLocationId);
  open();
  EXPECT_EQ(screen->title.get(), "Weather");
  EXPECT_EQ(layout(), (std::vector<std::vector<std::string>>{{"Weather"}}));
  EXPECT_EQ(screen->titleForFooterInSection(*screen->tableView(), 0),
            "Turn on to show the weather for the places you choose.");
  EXPECT_EQ(saveCount(), 0u);

  // Section 0 holds the main switch. Turning it on adds sections 1 to 3: places, units and device
  // location.
  flip({0, 0});
  EXPECT_EQ(layout(), (std::vector<std::vector<std::string>>{{"Weather"},
                                                             {"Add a place"},
                                                             {"Celsius ✓", "Fahrenheit"},
                                                             {"Weather where my devices are"}}));
  EXPECT_EQ(screen->titleForFooterInSection(*screen->tableView(), 0), std::nullopt);
  EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView(), 1), "Places");
  EXPECT_TRUE(storedEnabled(lastSavedSettings(), halcrest::WeatherId));

  // Section 3 exists only while weather is on, so this switch is flipped before the main one goes
  // off.
  flip({3, 0});
  EXPECT_FALSE(storedEnabled(lastSavedSettings(), halcrest::WeatherDeviceLocationId));
  flip({0, 0});
  EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
}

TEST_F(WeatherScreenTest, OpeningWithTheDeviceLocationOffStoresItOnAndLeavesWeatherAlone) {
  // The settings start empty, so the entries found in the save below come from opening the screen
  // alone.
  open();
  EXPECT_TRUE(screen->useKestrelboxLocation());
  const auto saved = lastSavedSettings();
  EXPECT_TRUE(storedEnabled(saved, halcrest::WeatherDeviceLocationId));
  EXPECT_FALSE(storedEnabled(saved, halcrest::WeatherId));
  // Neither unit stored: Celsius.
  EXPECT_TRUE(storedEnabled(saved, halcrest::WeatherFormatCId));
}

TEST_F(WeatherScreenTest, ChoosingFahrenheitStoresItAndClearsCelsius) {
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherId);
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherDeviceLocationId);
  open();
  EXPECT_EQ(screen->temperatureFormat(), HalcrestWeatherViewController::kCelsius);
  // Section 2 holds the units, and row 1 is Fahrenheit. Celsius must lose its tick as well as its
  // stored flag, as the two exclude each other.
  tapRow(*screen->tableView(), {2, 1});
  EXPECT_EQ(layout()[2], (std::vector<std::string>{"Celsius", "Fahrenheit ✓"}));
  const auto saved = lastSavedSettings();
  EXPECT_TRUE(storedEnabled(saved, halcrest::WeatherFormatFId));
  EXPECT_FALSE(storedEnabled(saved, halcrest::WeatherFormatCId));
}

TEST_F(WeatherScreenTest, FoundPlacesAreAddedOnceWhileTheScreenIsPushed) {
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherId);
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherDeviceLocationId);
  *halcrest::settingWithSettingId(*settings, halcrest::WeatherLocationsId, true)->add_location() =
      place("Lyon");
  open();
  announce(place("Paris", 48.85, 2.35));
  // A new place goes after the stored ones and before the add row, which stays last.
  EXPECT_EQ(layout()[1], (std::vector<std::string>{"Lyon", "Paris", "Add a place"}));
  const auto saved = lastSavedSettings();
  const auto& stored =
      halcrest::settingWithSettingId(saved, halcrest::WeatherLocationsId)->location();
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[1].locationname(), "Paris");
  EXPECT_DOUBLE_EQ(stored[1].latitude(), 48.85);

  // The count is kept so that the two posts below can be shown to save nothing. The second Paris
  // has other coordinates, 0 and 0 instead of 48.85 and 2.35, so it is the name that makes it a
  // duplicate.
  const auto saves = saveCount();
  announce(place("Paris", 0, 0));
  platform::NotificationCenter::defaultCenter().post(kWeatherLocationAdded, &saves);  // not a place
  settle();
  env.run(1);
  EXPECT_EQ(screen->locations().size(), 2u);
  EXPECT_EQ(saveCount(), saves);

  // The fixture still holds the screen after the pop, so Rome is ignored because the screen has
  // left the stack, not because it was destroyed.
  navigation->popViewController(false);
  env.run(1);
  announce(place("Rome"));
  EXPECT_EQ(screen->locations().size(), 2u);
}

TEST_F(WeatherScreenTest, RemovingAPlaceAsksFirstNamingIt) {
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherId);
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherDeviceLocationId);
  auto* places = halcrest::settingWithSettingId(*settings, halcrest::WeatherLocationsId, true);
  *places->add_location() = place("Lyon");
  *places->add_location() = place("Oslo");
  open();
  // The rows are Lyon, Oslo and the add row, so row 1 is Oslo. Cancelling must leave both places,
  // and the same tap then asks again.
  tapRow(*screen->tableView(), {1, 1});
  EXPECT_NE(driver.findByText("Remove Oslo from your places?"), nullptr);
  tapText("Cancel");
  EXPECT_EQ(screen->locations().size(), 2u);

  tapRow(*screen->tableView(), {1, 1});
  tapText("Remove");
  EXPECT_EQ(layout()[1], (std::vector<std::string>{"Lyon", "Add a place"}));
  const auto saved = lastSavedSettings();
  EXPECT_EQ(halcrest::settingWithSettingId(saved, halcrest::WeatherLocationsId)->location_size(),
            1);
}

TEST_F(WeatherScreenTest, TheAddRowOpensTheSearch) {
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherId);
  open();
  // Without places the add row is the first of its section, hence row 0. The search is looked up
  // as a presented controller, not as one pushed on the stack.
  tapRow(*screen->tableView(), {1, 0});
  EXPECT_NE(std::dynamic_pointer_cast<HalcrestWeatherLocationSearchViewController>(
                navigation->presentedViewController()),
            nullptr);
}

TEST(WeatherScreenDeathTest, RemovingBeyondThePlacesIsAProgrammingError) {
  kbtest::UiWindowTestEnvironment env;
  auto settings = std::make_shared<halcrest::UserSettings>();
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherDeviceLocationId);
  HalcrestWeatherViewController screen(settings, {});
  // The list is empty, so index 0 is already out of range. The call runs in a child process, which
  // is why the test itself survives the abort.
  EXPECT_DEATH(screen.removeLocationAtIndex(0), "Index out of bounds row:0; Total locations:0");
}

}  // namespace
