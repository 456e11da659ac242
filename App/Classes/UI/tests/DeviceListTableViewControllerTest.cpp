#include "App/Classes/UI/DeviceListTableViewController.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/DeviceListSplitViewController.h"
#include "App/Classes/UI/DeviceListTableViewDeviceCell.h"
#include "App/Classes/UI/SettingsDeviceNameViewController.h"
#include "App/Classes/UI/SettingsDeviceViewController.h"
#include "App/Classes/UI/tests/AppScreensTestSupport.h"
#include "platform/core/Clock.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> names(const DeviceListTableViewController& list) {
  std::vector<std::string> result;
  for (const auto& device : list.devices()) result.push_back(*device->friendlyName());
  return result;
}

// Whether a frame's pixel shows the colour (to within rounding).
bool showsColour(const platform::Image::Pixel& pixel, const platform::Color& color) {
  const auto rgba = *color.rgbaComponents();
  const auto near = [](std::uint8_t channel, float component) {
    return std::abs(channel - component * 255) <= 2;
  };
  return near(pixel.red, rgba.red) && near(pixel.green, rgba.green) && near(pixel.blue, rgba.blue);
}

// The frame's pixels that lie inside the view as the screen shows it.
std::vector<platform::Image::Pixel> pixelsOf(const platform::Image& frame,
                                             const platform::View& view) {
  const float scale = frame.pixelWidth() / platform::Screen::main()->bounds().width();
  const auto toScreen = view.transformToScreen();
  const auto topLeft = toScreen.apply(view.bounds().origin);
  const auto bottomRight =
      toScreen.apply(platform::Point{view.bounds().maxX(), view.bounds().maxY()});
  std::vector<platform::Image::Pixel> pixels;
  for (int y = static_cast<int>(topLeft.y * scale); y < static_cast<int>(bottomRight.y * scale);
       ++y) {
    for (int x = static_cast<int>(topLeft.x * scale); x < static_cast<int>(bottomRight.x * scale);
         ++x) {
      if (x >= 0 && y >= 0 && x < frame.pixelWidth() && y < frame.pixelHeight())
        pixels.push_back(frame.pixelAt(x, y));
    }
  }
  return pixels;
}

std::size_t countShowing(const std::vector<platform::Image::Pixel>& pixels,
                         const platform::Color& color) {
  return std::count_if(pixels.begin(), pixels.end(),
                       [&](const auto& pixel) { return showsColour(pixel, color); });
}

class DeviceListTest : public appscreenstest::AppScreensTest {
 protected:
  explicit DeviceListTest(platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : AppScreensTest(std::move(profile)) {
    context->addDeviceHelp = [this] { return named("help"); };
    context->versionError = [this] { return named("version error"); };
    // Found devices come from a search under way; the list keeps them.
    scanner()->startScan();
  }

  std::shared_ptr<platform::ViewController> named(const std::string& name) {
    auto screen = std::make_shared<platform::ViewController>();
    screen->title.set(name);
    made.push_back(name);
    return screen;
  }

  // The rows of the device section as the table shows them.
  std::vector<std::string> shownNames() {
    std::vector<std::string> shown;
    auto& table = *list->tableView();
    for (std::int32_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
      auto cell = std::dynamic_pointer_cast<DeviceListTableViewDeviceCell>(
          table.cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0)));
      shown.push_back(cell ? cell->nameLabel()->text() : "?");
    }
    return shown;
  }

  void tapRow(std::int32_t row, std::int32_t section) {
    const auto& table = list->tableView();
    table->scrollToRowAtIndexPath(platform::IndexPath::forRow(row, section),
                                  platform::TableViewScrollPosition::Middle, false);
    ui.run(0.1);
    const auto cell = table->cellForRowAtIndexPath(platform::IndexPath::forRow(row, section));
    ASSERT_NE(cell, nullptr);
    driver.tap(*cell);
    ui.run(1);
  }

  // A pressed or selected row keeps its content, white on the shaded colour, with the device
  // picture over the shade.
  void expectShadedRowsKeepTheirContent() {
    scanner()->addSetupDevice(device("Attic Room", "a"));
    ui.run(1);
    const auto& table = list->tableView();
    const auto pressed = [&](platform::IndexPath path) {
      const auto cell = table->cellForRowAtIndexPath(path);
      const auto bounds = cell->bounds();
      const auto at = cell->convertPointToView({bounds.midX(), bounds.midY()}, ui.window.get());
      ui.window->sendTouch(1, platform::TouchPhase::Began, at);
      ui.run(0.5);
      return [this, at] {
        ui.window->sendTouch(1, platform::TouchPhase::Cancelled, at);
        ui.run(1);
      };
    };
    const auto selected = [&](platform::IndexPath path) {
      table->selectRowAtIndexPath(path, false, platform::TableViewScrollPosition::None);
      ui.run(1);
      return [table, path] { table->deselectRowAtIndexPath(path, false); };
    };
    struct Case {
      const char* name;
      platform::IndexPath path;
      std::function<std::function<void()>(platform::IndexPath)> shade;
    };
    const auto device = platform::IndexPath::forRow(0, 0);
    const auto addDevice = platform::IndexPath::forRow(0, 1);
    const Case cases[] = {{"pressed device row", device, pressed},
                          {"selected device row", device, selected},
                          {"pressed add-device row", addDevice, pressed}};
    for (const auto& c : cases) {
      const auto unshade = c.shade(c.path);
      const auto cell = table->cellForRowAtIndexPath(c.path);
      ASSERT_NE(cell, nullptr) << c.name;
      const auto frame = driver.renderFrame();
      const auto deviceCell = std::dynamic_pointer_cast<DeviceListTableViewDeviceCell>(cell);
      const auto& name = deviceCell ? *deviceCell->nameLabel() : *cell->textLabel();
      const auto nameArea = pixelsOf(*frame, name);
      EXPECT_GT(countShowing(nameArea, AppBackgroundColor()), 20u) << c.name;
      EXPECT_GT(countShowing(nameArea, AppShadedCellColor()), nameArea.size() / 2) << c.name;
      if (deviceCell) {
        const auto picture = pixelsOf(*frame, *deviceCell->deviceImageView());
        const auto dark = std::count_if(picture.begin(), picture.end(), [](const auto& pixel) {
          return std::max({pixel.red, pixel.green, pixel.blue}) < 0x60;
        });
        EXPECT_GT(static_cast<std::size_t>(dark), picture.size() / 4) << c.name;
      }
      unshade();
    }
  }

  std::vector<std::pair<int, std::int64_t>> events() const {
    std::vector<std::pair<int, std::int64_t>> typed;
    for (const auto& event : app->analyticsLog()->analyticEvents())
      typed.emplace_back(event.type(), event.has_value() ? event.value() : -1);
    return typed;
  }

  std::shared_ptr<DeviceScreenContext> context = std::make_shared<DeviceScreenContext>();
  std::shared_ptr<DeviceListTableViewController> list =
      DeviceListTableViewController::create(context);
  std::vector<std::string> made;
};

TEST_F(DeviceListTest, InsertsSortedByNameIgnoringCase) {
  struct Case {
    std::vector<std::string> existing;
    std::string added;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{}, "Kitchen", {"Kitchen"}},
      {{"attic", "Kitchen"}, "Bedroom", {"attic", "Bedroom", "Kitchen"}},
      // An equal name goes before the listed one: compare by id to see which is which.
      {{"Attic", "kitchen"}, "KITCHEN", {"Attic", "KITCHEN", "kitchen"}},
      {{"Attic", "Kitchen"}, "zoo", {"Attic", "Kitchen", "zoo"}},
  };
  for (const auto& c : cases) {
    const auto fresh = DeviceListTableViewController::create(context);
    for (const auto& name : c.existing) fresh->addDevice(device(name, name), false);
    fresh->addDevice(device(c.added, "new"), false);
    EXPECT_EQ(names(*fresh), c.expected) << c.added;
  }
}

TEST_F(DeviceListTest, FollowsTheScannerOnlyWhileOnScreen) {
  scanner()->addSetupDevice(device("Living Room", "a"));
  const auto navigation = showInNavigation(list);
  EXPECT_EQ(list->title.get(), "Devices");
  EXPECT_THAT(shownNames(), ElementsAre("Living Room"));
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(1), 1);

  scanner()->addSetupDevice(device("Bedroom", "b"));
  scanner()->addSetupDevice(device("Cellar", "c"));
  EXPECT_THAT(shownNames(), ElementsAre("Bedroom", "Cellar", "Living Room"));

  // Two entries with one id: only the first goes.
  list->addDevice(device("Den", "c"), true);
  list->setupDeviceDidGoOffline(device("Other name", "c"));
  EXPECT_THAT(shownNames(), ElementsAre("Bedroom", "Den", "Living Room"));
  list->setupDeviceDidGoOffline(device("Unknown", "zz"));
  EXPECT_THAT(shownNames(), ElementsAre("Bedroom", "Den", "Living Room"));

  scanner()->notifyScanDidStart();
  EXPECT_THAT(shownNames(), ElementsAre());
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(1), 1);

  // Off screen the list stands still; on its return it is rebuilt from the scanner.
  navigation->pushViewController(named("other"), false);
  ui.run(1);
  scanner()->addSetupDevice(device("Attic", "d"));
  EXPECT_THAT(names(*list), ElementsAre());
  navigation->popViewController(false);
  ui.run(1);
  EXPECT_THAT(shownNames(), ElementsAre("Attic", "Bedroom", "Cellar", "Living Room"));
}

TEST_F(DeviceListTest, StartsASearchWhenNoneIsUnderWayAndKeepsOneThatIs) {
  scanner()->addSetupDevice(device("Living Room", "a"));
  showInNavigation(list);
  EXPECT_TRUE(scanner()->isScanning());
  EXPECT_THAT(shownNames(), ElementsAre("Living Room"));

  scanner()->stopScan();
  const auto again = DeviceListTableViewController::create(context);
  showInNavigation(again);
  EXPECT_TRUE(scanner()->isScanning());
  scanner()->addSetupDevice(device("Bedroom", "b"));
  list = again;
  EXPECT_THAT(shownNames(), ElementsAre("Bedroom"));
}

TEST_F(DeviceListTest, ScanReportsAndTheAddDeviceRowAreLogged) {
  showInNavigation(list);
  scanner()->setSsdpScanStartTime(platform::Clock::current().now() - 2);
  scanner()->addSetupDevice(device("Living Room", "a"));
  scanner()->notifyScanDidStop();
  tapRow(0, DeviceListTableViewController::kAddDeviceSection);
  EXPECT_THAT(events(), ElementsAre(std::pair{7, 2}, std::pair{6, 2}, std::pair{16, 1}));
  const auto logged = app->analyticsLog()->analyticEvents();
  EXPECT_EQ(logged[0].durationms(), 2000);
  EXPECT_FALSE(logged[2].has_durationms());
}

TEST_F(DeviceListTest, ChoosingARowOnAPhonePushesItsScreen) {
  auto known = device("Living Room", "a");
  auto unknown = device("Shed", "b");
  unknown->setSetupProtocolVersion(6);
  scanner()->addSetupDevice(known);
  scanner()->addSetupDevice(unknown);
  const auto navigation = showInNavigation(list);

  tapRow(0, 0);
  const auto settings =
      std::dynamic_pointer_cast<SettingsDeviceViewController>(navigation->topController());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->device(), known);
  EXPECT_FALSE(list->tableView()->indexPathForSelectedRow().has_value());
  EXPECT_EQ(list->selectedDevice(), nullptr);

  navigation->popViewController(false);
  ui.run(1);
  tapRow(1, 0);
  EXPECT_EQ(navigation->topController()->title.get(), "version error");
  navigation->popViewController(false);
  ui.run(1);
  tapRow(0, 1);
  EXPECT_EQ(navigation->topController()->title.get(), "help");
  EXPECT_THAT(made, ElementsAre("version error", "help"));
}

TEST_F(DeviceListTest, PressedAndSelectedRowsKeepTheirContent) {
  showInNavigation(list);
  expectShadedRowsKeepTheirContent();
}

// Scrolled down the list, devices that sort above the rows shown come and go: the rows shown stay
// where they are, the add-device row at the end included. At the top of the list a device that
// sorts first shows first.
TEST_F(DeviceListTest, RowsShownStayWhereTheyAreWhenDevicesAboveThemComeOrGo) {
  for (char letter = 'c'; letter <= 'n'; ++letter)
    scanner()->addSetupDevice(device(std::string("Room ") + letter, std::string(1, letter)));
  showInNavigation(list);
  auto& table = *list->tableView();
  const auto addDeviceRow =
      platform::IndexPath::forRow(0, DeviceListTableViewController::kAddDeviceSection);
  table.scrollToRowAtIndexPath(addDeviceRow, platform::TableViewScrollPosition::Bottom, false);
  ui.run(1);
  // Where each row shows in the window, by its text.
  const auto shownRows = [&] {
    std::map<std::string, float> shown;
    for (const auto& cell : table.visibleCells()) {
      const auto deviceCell = std::dynamic_pointer_cast<DeviceListTableViewDeviceCell>(cell);
      const auto text = deviceCell ? deviceCell->nameLabel()->text() : cell->textLabel()->text();
      shown[text] = cell->convertRectToView(cell->bounds(), nullptr).minY();
    }
    return shown;
  };
  const auto before = shownRows();
  ASSERT_TRUE(before.contains("Set up a new device")) << "the end of the list shows";
  ASSERT_FALSE(before.contains("Room c")) << "the list is scrolled";

  const auto attic = device("Attic", "a");
  scanner()->addSetupDevice(attic);
  ui.run(1);
  EXPECT_EQ(shownRows(), before) << "a device arrived above";
  scanner()->addSetupDevice(device("Bedroom", "b"));
  scanner()->removeSetupDevice(attic);
  ui.run(1);
  EXPECT_EQ(shownRows(), before) << "one arrived and one left above";

  table.setContentOffset(table.minimumContentOffset());
  ui.run(1);
  const float top = shownRows().at("Bedroom");
  scanner()->addSetupDevice(device("Aardvark", "z"));
  ui.run(1);
  EXPECT_EQ(shownNames().front(), "Aardvark");
  const auto atTheTop = shownRows();
  EXPECT_EQ(atTheTop.at("Aardvark"), top) << "at the top, the first device shows first";
  EXPECT_EQ(atTheTop.at("Bedroom"), top + 74);
}

class DeviceListOnTabletTest : public DeviceListTest {
 protected:
  DeviceListOnTabletTest() : DeviceListTest(platform::PlatformProfile::pad()) {}
};

TEST_F(DeviceListOnTabletTest, RowsDriveTheSplitViewAndTheSelectionSurvivesReappearing) {
  auto living = device("Living Room", "a");
  auto shed = device("Shed", "b");
  shed->setSetupProtocolVersion(6);
  scanner()->addSetupDevice(living);
  scanner()->addSetupDevice(shed);
  const auto split = DeviceListSplitViewController::create(context);
  show(split);
  list = split->masterViewController();

  tapRow(0, 0);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateDevice);
  EXPECT_EQ(split->selectedDevice(), living);
  EXPECT_EQ(list->selectedDevice(), living);
  tapRow(1, 0);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateVersionError);
  tapRow(0, 1);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateAddDeviceHelp);

  // The add-device row is chosen again when the list comes back.
  list->viewWillAppear(false);
  EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), platform::IndexPath::forRow(0, 1));

  // Asked to appear again without leaving, the list still hears each report once.
  scanner()->addSetupDevice(device("Attic", "c"));
  EXPECT_EQ(list->devices().size(), 3u);
  scanner()->removeSetupDevice(list->devices().front());
  EXPECT_EQ(list->devices().size(), 2u);

  // A chosen device that has left is forgotten on return.
  tapRow(0, 0);
  scanner()->removeSetupDevice(living);
  list->viewWillAppear(false);
  EXPECT_EQ(list->selectedDevice(), nullptr);
  EXPECT_FALSE(list->lastSelectedPath().has_value());
  EXPECT_FALSE(list->tableView()->indexPathForSelectedRow().has_value());
}

// A new scan (the app back from the background) lists the devices anew, and a rename reloads
// the rows: the list still marks what the right pane shows. The device shown that the new scan
// does not find again in time has gone: the pane falls back and nothing is marked, also when it
// comes back later.
TEST_F(DeviceListOnTabletTest, TheMarkFollowsTheRightPaneThroughANewScan) {
  auto living = device("Living Room", "a");
  auto bedroom = device("Bedroom", "b");
  scanner()->addSetupDevice(living);
  scanner()->addSetupDevice(bedroom);
  const auto split = DeviceListSplitViewController::create(context);
  show(split);
  list = split->masterViewController();
  const auto marked = [&] { return list->tableView()->indexPathForSelectedRow(); };
  const auto rescan = [&] {
    scanner()->stopScan();
    scanner()->startScan();
  };
  const auto row = platform::IndexPath::forRow;

  tapRow(1, 0);
  ASSERT_EQ(split->selectedDevice(), living);
  rescan();
  // Kept beside the pane, alone, until the new scan finds it.
  EXPECT_THAT(names(*list), ElementsAre("Living Room"));
  EXPECT_EQ(marked(), row(0, 0));
  scanner()->addSetupDevice(living);
  EXPECT_THAT(names(*list), ElementsAre("Living Room"));
  EXPECT_EQ(marked(), row(0, 0));
  // A device listed before it moves the mark along.
  scanner()->addSetupDevice(bedroom);
  EXPECT_EQ(marked(), row(1, 0));
  scanner()->notifySetupDeviceWasUpdated(living);
  EXPECT_EQ(marked(), row(1, 0));
  ui.run(DeviceListSplitViewController::kFindAgainTime + 1);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateDevice);

  // The add-device help stays marked through a new scan.
  tapRow(0, 1);
  rescan();
  EXPECT_EQ(marked(), row(0, 1));
  scanner()->addSetupDevice(bedroom);
  EXPECT_EQ(marked(), row(0, 1));

  // Not found again in time: gone.
  tapRow(0, 0);
  ASSERT_EQ(split->selectedDevice(), bedroom);
  rescan();
  scanner()->addSetupDevice(living);
  ui.run(DeviceListSplitViewController::kFindAgainTime - 1);
  EXPECT_EQ(split->selectedDevice(), bedroom);
  ui.run(1);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateNoSelection);
  scanner()->addSetupDevice(bedroom);
  list->viewWillAppear(false);
  EXPECT_FALSE(marked());
  EXPECT_EQ(list->selectedDevice(), nullptr);

  // A scan stopped before the device was found again decides nothing; the next one looks anew.
  tapRow(0, 0);
  ASSERT_EQ(split->selectedDevice(), bedroom);
  rescan();
  ui.run(DeviceListSplitViewController::kFindAgainTime - 1);
  rescan();
  ui.run(DeviceListSplitViewController::kFindAgainTime - 1);
  scanner()->addSetupDevice(bedroom);
  ui.run(DeviceListSplitViewController::kFindAgainTime);
  EXPECT_EQ(split->selectedDevice(), bedroom);
  EXPECT_EQ(marked(), row(0, 0));
  scanner()->stopScan();
}

// After a new scan, the device shown on the right keeps its pane, and its marked row, while it
// answers the scan's searches, however long its info takes to be read. Silent for as long as a
// device takes to be reported gone, it leaves the pane and the list at the same moment, and a
// screen opened in the pane meanwhile goes with it. At no moment do the two disagree.
TEST_F(DeviceListOnTabletTest, ThePaneAndTheListAgreeWhileANewScanWaitsForTheDeviceShown) {
  constexpr double kSilence = DeviceListSplitViewController::kFindAgainTime;
  const auto everySecond = [](double from, double to) {
    std::vector<double> seconds;
    for (double second = from; second <= to; ++second) seconds.push_back(second);
    return seconds;
  };
  const struct {
    const char* name;
    std::vector<double> answers;  // seconds after the scan's start
    std::optional<double> readAt;
    std::optional<double> goneAt;  // none: shown throughout
  } cases[] = {
      {"left the network", {}, std::nullopt, kSilence},
      {"answers, its reads slow", everySecond(0, 40), 20, std::nullopt},
      {"answers, refused at first", everySecond(0, 40), 17, std::nullopt},
      {"answers, never read", everySecond(0, 40), std::nullopt, std::nullopt},
      {"answers, then falls silent unread", everySecond(0, 6), std::nullopt, 6 + kSilence},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto living = device("Living Room", "a");
    auto bedroom = device("Bedroom", "b");
    scanner()->stopScan();
    scanner()->startScan();
    scanner()->addSetupDevice(living);
    const auto split = DeviceListSplitViewController::create(context);
    show(split);
    list = split->masterViewController();
    tapRow(0, 0);
    ASSERT_EQ(split->selectedDevice(), living);
    const auto settings = split->detailViewController();
    const auto pane = vel_navigationController(*settings);

    scanner()->stopScan();  // minimised and restored
    scanner()->startScan();
    for (double at = 0; at <= 40; at += 0.5) {
      SCOPED_TRACE(at);
      if (std::find(c.answers.begin(), c.answers.end(), at) != c.answers.end())
        scanner()->deviceDidAnswerSearch("a");
      if (at == 0.5) scanner()->addSetupDevice(bedroom);
      if (at == 1)
        driver.tap(*settings->tableView()->cellForRowAtIndexPath(
            platform::IndexPath::forRow(SettingsDeviceViewController::kRowName, 0)));
      if (c.readAt && at == *c.readAt) scanner()->addSetupDevice(living);
      ui.run(0.5);

      const bool shown = split->selectedDevice() == living;
      const auto listed = std::find(list->devices().begin(), list->devices().end(), living);
      ASSERT_EQ(shown, listed != list->devices().end());
      ASSERT_EQ(shown, !c.goneAt || at + 0.5 < *c.goneAt);
      if (shown) {
        const auto row = static_cast<std::int32_t>(listed - list->devices().begin());
        ASSERT_EQ(list->tableView()->indexPathForSelectedRow(),
                  platform::IndexPath::forRow(row, 0));
        if (at >= 1) {  // the name screen opened meanwhile stays
          ASSERT_NE(
              std::dynamic_pointer_cast<SettingsDeviceNameViewController>(pane->topController()),
              nullptr);
        }
      } else {
        ASSERT_EQ(split->state(), DeviceListSplitViewController::kStateNoSelection);
        ASSERT_FALSE(list->tableView()->indexPathForSelectedRow());
      }
    }
    scanner()->stopScan();
    scanner()->startScan();
  }
}

// Choosing another row while the pane waits for the device shown lets that device go: its row
// goes with it, until the scan finds it.
TEST_F(DeviceListOnTabletTest, ChoosingAnotherRowWhileThePaneWaitsLetsItsRowGo) {
  auto living = device("Living Room", "a");
  auto bedroom = device("Bedroom", "b");
  scanner()->addSetupDevice(living);
  const auto split = DeviceListSplitViewController::create(context);
  show(split);
  list = split->masterViewController();
  tapRow(0, 0);
  scanner()->stopScan();
  scanner()->startScan();
  scanner()->addSetupDevice(bedroom);
  EXPECT_THAT(names(*list), ElementsAre("Bedroom", "Living Room"));
  tapRow(0, 0);
  EXPECT_EQ(split->selectedDevice(), bedroom);
  EXPECT_THAT(names(*list), ElementsAre("Bedroom"));
  EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), platform::IndexPath::forRow(0, 0));
  ui.run(DeviceListSplitViewController::kFindAgainTime);
  scanner()->addSetupDevice(living);
  EXPECT_THAT(names(*list), ElementsAre("Bedroom", "Living Room"));
  EXPECT_EQ(split->selectedDevice(), bedroom);
  EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), platform::IndexPath::forRow(0, 0));
}

TEST_F(DeviceListOnTabletTest, PressedAndSelectedRowsKeepTheirContent) {
  const auto split = DeviceListSplitViewController::create(context);
  show(split);
  list = split->masterViewController();
  expectShadedRowsKeepTheirContent();
}

}  // namespace

namespace {

using DeviceListDeathTest = DeviceListTest;

TEST_F(DeviceListDeathTest, OnlyTwoSectionsExist) {
  list->view();
  EXPECT_DEATH(list->numberOfRowsInSection(*list->tableView(), 2), "Unknown section 2");
}

}  // namespace
