/*
 * Runs a set-up device's settings screens for time format, time zone, Wi-Fi, name and feedback,
 * with a scripted HTTP server answering as the device. A phone test pushes a screen over a plain
 * root, taps, and drives the event loop until the reply has taken effect; it then compares the
 * requests the server received, the values the device object holds and the controller on top. A
 * successful change closes the screen, while a failed one shows an alert and leaves device and
 * screen as they were. The tablet tests put the same kind of screens into the detail pane of a
 * split view.
 */
#include <gtest/gtest.h>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/DeviceListSplitViewController.h"
#include "App/Classes/UI/DeviceScreenContext.h"
#include "App/Classes/UI/DeviceNameView.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/SettingsDeviceNameViewController.h"
#include "App/Classes/UI/SettingsFeedbackViewController.h"
#include "App/Classes/UI/SettingsTimeFormat.h"
#include "App/Classes/UI/SettingsTimeFormatViewController.h"
#include "App/Classes/UI/SettingsWiFiView.h"
#include "App/Classes/UI/SettingsWiFiViewController.h"
#include "App/Classes/UI/TimeZoneTableViewController.h"
#include "SetupScreensTestSupport.h"
#include "platform/ui/SplitViewController.h"

namespace setupscreenstest {
namespace {

// A set-up device's settings screens over the scripted device, pushed on a navigation
// controller whose root stands for the device settings screen.
class DeviceSettingsTest : public FakeDeviceScreenTest {
 protected:
  explicit DeviceSettingsTest(
      platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : FakeDeviceScreenTest(profile) {}
  void SetUp() override {
    // The device has the server's address, so what the screens send to it ends up in
    // server.requests().
    device = std::make_shared<SetupPlixDevice>(server.address());
    device->setDeviceID("kb-settings");
    device->setBuildVersion("15338");
    // These values are what the tests read back: format 1 is the 12-hour row, Paris is the second
    // zone the server lists, and the Wi-Fi id 3 returns in the forget request.
    device->setTimeFormat(1);
    device->setTimeZone(PlixTimeZone("Europe/Paris", "Paris", 3600));
    device->setSsid("Home");
    device->setWpaID(3);
    // Tests compare the top controller with this one to see that a screen has closed.
    root = std::make_shared<platform::ViewController>();
    navigation = show(root);
  }
  void push(const std::shared_ptr<platform::ViewController>& controller) {
    navigation->pushViewController(controller, false);
    run(1);
  }
  // A mark is an accessory view on the cell. A row without a cell counts as unmarked too, so false
  // does not show that the row exists.
  static bool checked(const SetupListViewController& list, int row) {
    const auto cell = list.tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0));
    return cell && cell->accessoryView() != nullptr;
  }
  // Gives one entry for each request to exactly this path, so the size counts attempts, and an
  // empty result means that nothing was sent.
  std::vector<std::string> bodiesOf(const std::string& path) const {
    std::vector<std::string> bodies;
    for (const auto& request : server.requests())
      if (request.path == path) bodies.push_back(request.body);
    return bodies;
  }
  // Looks at the topmost presented controller only.
  bool loadingShown() const {
    return std::dynamic_pointer_cast<LoadingViewController>(topPresented()) != nullptr;
  }
  // The device's Wi-Fi settings, pushed in a launched app whose scanner lists only the device.
  std::shared_ptr<SettingsWiFiViewController> showWiFiSettingsOfTheOnlyDevice() {
    app->applicationDidFinishLaunching({});
    // The root is shown again after the launch and navigation is replaced, so the push below goes
    // to the controller now in the window.
    navigation = show(root);
    // Comes before the device is added, since found devices belong to a search under way.
    scanner->startScan();
    scanner->addSetupDevice(device);
    const auto screen = std::make_shared<SettingsWiFiViewController>(device);
    push(screen);
    return screen;
  }

  std::shared_ptr<SetupPlixDevice> device;
  std::shared_ptr<platform::ViewController> root;
  // Showing the only device's Wi-Fi settings replaces this, so read it after that call and keep no
  // earlier copy.
  std::shared_ptr<VELUINavigationController> navigation;
};

TEST(TimeFormats, NamesAndTheBuildThatTakesTheDefault) {
  EXPECT_EQ(PLXLocalizedStringForTimeFormat(0), AppLocalizedString("TIME_FORMAT_DEFAULT"));
  EXPECT_EQ(PLXLocalizedStringForTimeFormat(2), AppLocalizedString("TIME_FORMAT_24_HOUR"));
  // The formats end at 2; a value past them has no name, not an empty one.
  EXPECT_EQ(PLXLocalizedStringForTimeFormat(3), std::nullopt);
  SetupPlixDevice device(std::string("192.0.2.1"));
  // The build is compared as a number, and 15339 is the first that counts. " +20000" passes
  // despite its space and sign, while text that is no number and a missing build both mean no
  // support.
  for (const auto& [build, supports] :
       std::vector<std::pair<std::optional<std::string>, bool>>{{"15338", false},
                                                                {"15339", true},
                                                                {" +20000", true},
                                                                {"abc", false},
                                                                {std::nullopt, false}}) {
    device.setBuildVersion(build);
    EXPECT_EQ(DeviceSupportsTimeFormatSetting(device), supports) << build.value_or("none");
  }
}

TEST_F(DeviceSettingsTest, TheDefaultTimeFormatComesWithNewerBuilds) {
  device->setTimeFormat(0);
  auto older = std::make_shared<SettingsTimeFormatViewController>(device);
  push(older);
  // Only the 12-hour and 24-hour rows; the device's own default is not offered for this build.
  EXPECT_EQ(older->tableView()->numberOfRowsInSection(0), 2);
  // The device's default has no row to mark here.
  EXPECT_FALSE(checked(*older, 0));
  EXPECT_FALSE(checked(*older, 1));

  navigation->popViewController(false);
  device->setBuildVersion("15339");
  // A second screen is made because the first was built while the device had the older build.
  auto newer = std::make_shared<SettingsTimeFormatViewController>(device);
  push(newer);
  ASSERT_EQ(newer->tableView()->numberOfRowsInSection(0), 3);
  // A row number is not the format's value: rows 0, 1 and 2 stand for formats 1, 2 and 0, so the
  // default comes last.
  EXPECT_TRUE(checked(*newer, 2));
  EXPECT_EQ(newer->tableView()
                ->cellForRowAtIndexPath(platform::IndexPath::forRow(2, 0))
                ->textLabel()
                ->text(),
            AppLocalizedString("TIME_FORMAT_DEFAULT"));
}

TEST_F(DeviceSettingsTest, ChoosingATimeFormatWritesItAndCloses) {
  const auto screen = std::make_shared<SettingsTimeFormatViewController>(device);
  push(screen);
  EXPECT_TRUE(checked(*screen, 0));

  // The format the device has: nothing is sent.
  tapText(AppLocalizedString("TIME_FORMAT_12_HOUR"));
  EXPECT_EQ(navigation->topController(), root);
  EXPECT_TRUE(bodiesOf("/setup/set_sorvik_info").empty());

  push(screen);
  auto slow = kbtest::TestHttpServer::Reply::text(200, "{}", "application/json");
  // The delay keeps the request open long enough for the loading page to be seen before the reply
  // arrives.
  slow.delayMs = 300;
  server.route("POST", "/setup/set_sorvik_info", slow);
  tapText(AppLocalizedString("TIME_FORMAT_24_HOUR"));
  EXPECT_TRUE(loadingShown());
  // Waits for the screen to close itself, which happens once the write has succeeded.
  ASSERT_TRUE(drive([&] { return navigation->topController() == root; }));
  run(1);
  EXPECT_FALSE(loadingShown());
  // The whole list is compared, so this also shows that the two taps together sent a single
  // request.
  EXPECT_EQ(bodiesOf("/setup/set_sorvik_info"), std::vector<std::string>{R"({"time_format":2})"});
  EXPECT_EQ(device->timeFormat(), 2);
}

TEST_F(DeviceSettingsTest, AFailedTimeFormatKeepsTheScreenAndTheOldMark) {
  // Replaces the server's answer before the tap, so the write reaches the device and is refused
  // with status 500.
  server.route("POST", "/setup/set_sorvik_info", kbtest::TestHttpServer::Reply::text(500, ""));
  const auto screen = std::make_shared<SettingsTimeFormatViewController>(device);
  push(screen);
  tapText(AppLocalizedString("TIME_FORMAT_24_HOUR"));
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  run(1);
  EXPECT_EQ(shownAlert()->title(),
            AppLocalizedString("DEVICE_SETTINGS_UPDATING_TIME_FORMAT_ERROR"));
  EXPECT_FALSE(loadingShown());
  EXPECT_EQ(navigation->topController(), screen);
  // The new format is stored only after a successful write: 2 was tapped, 1 remains, and the mark
  // stays on its row.
  EXPECT_EQ(device->timeFormat(), 1);
  EXPECT_TRUE(checked(*screen, 0));
  EXPECT_FALSE(checked(*screen, 1));
}

TEST_F(DeviceSettingsTest, TimeZonesLoadBehindTheLoadingPageAndTheChoiceIsWritten) {
  const auto screen = TimeZoneTableViewController::create(device);
  // Loading starts when the screen is created, before it is pushed.
  EXPECT_TRUE(screen->isLoadingTimeZones());
  push(screen);
  ASSERT_TRUE(drive([&] { return screen->timeZones().has_value(); }));
  run(1);
  EXPECT_FALSE(loadingShown());
  ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_FALSE(checked(*screen, 0));
  // Paris, set on the device in SetUp, is the second of the two zones.
  EXPECT_TRUE(checked(*screen, 1));

  auto slow = kbtest::TestHttpServer::Reply::text(200, "{}", "application/json");
  slow.delayMs = 300;
  server.route("POST", "/setup/set_sorvik_info", slow);
  tapText("Chicago");
  EXPECT_TRUE(loadingShown());
  ASSERT_TRUE(drive([&] { return navigation->topController() == root; }));
  // Stops the test here if nothing was sent, since the next line reads the first body.
  ASSERT_EQ(bodiesOf("/setup/set_sorvik_info").size(), 1u);
  // Looks for the identifier alone and leaves the rest of the body open.
  EXPECT_NE(bodiesOf("/setup/set_sorvik_info")[0].find("America/Chicago"), std::string::npos);
  EXPECT_EQ(device->timeZone()->identifier(), "America/Chicago");
}

TEST_F(DeviceSettingsTest, ZonesThatArriveBeforeTheScreenIsShownAreListedWhenItIs) {
  const auto screen = TimeZoneTableViewController::create(device);
  // The reverse order of the test above: the zones are there before the screen is pushed, so it
  // has to list them from what it already holds.
  ASSERT_TRUE(drive([&] { return screen->timeZones().has_value(); }));
  push(screen);
  ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(checked(*screen, 1));
}

TEST_F(DeviceSettingsTest, AZoneListWithoutTheDevicesZoneMarksNothing) {
  // This zone is not among the two the server lists.
  device->setTimeZone(PlixTimeZone("Asia/Tokyo", "Tokyo", 32400));
  const auto screen = TimeZoneTableViewController::create(device);
  push(screen);
  ASSERT_TRUE(drive([&] { return screen->timeZones().has_value(); }));
  run(1);
  EXPECT_FALSE(checked(*screen, 0));
  EXPECT_FALSE(checked(*screen, 1));
  // With no row to mark, the table is not scrolled either.
  EXPECT_EQ(screen->tableView()->contentOffset().y, 0);
}

TEST_F(DeviceSettingsTest, AFailedZoneLoadOffersRetryOrLeaves) {
  // The route stays in place for the whole test, so the retry fails as well and brings a second
  // alert.
  server.route("GET", "/setup/supported_timezones", kbtest::TestHttpServer::Reply::text(500, ""));
  const auto screen = TimeZoneTableViewController::create(device);
  push(screen);
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  run(1);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("DEVICE_SETTINGS_LOADING_TIME_ZONES_ERROR"));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);

  tap(VELAlertView::kTryAgainButtonAutomationIdentifier);
  // The tap itself starts the new load, so this holds before the event loop is driven again.
  EXPECT_TRUE(screen->isLoadingTimeZones());
  EXPECT_TRUE(loadingShown());
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  run(1);
  // Cancelling leaves the screen, as there are no zones to choose from.
  tap(VELModalView::kCancelButtonAutomationIdentifier);
  EXPECT_EQ(navigation->topController(), root);
}

TEST_F(DeviceSettingsTest, ForgettingTheOnlyDevicesNetworkReturnsToTheStartScreen) {
  const auto screen = showWiFiSettingsOfTheOnlyDevice();
  EXPECT_EQ(screen->settingsWiFiView()->networkSSIDLabel()->text(), "Home");
  EXPECT_EQ(screen->settingsWiFiView()->ipAddressLabel()->text(), server.address());

  // This tap only asks; the request goes out after the confirmation is tapped.
  tap(SettingsWiFiView::kForgetIdentifier);
  run(1);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(),
            AppLocalizedString("DEVICE_SETTINGS_FORGET_WIFI_CONFIRMATION_TITLE"));
  tapText(AppLocalizedString("DEVICE_SETTINGS_FORGET_WIFI_CONFIRMATION_ACTION"));
  // The device leaving the scanner's list is the sign that the forget has succeeded.
  ASSERT_TRUE(drive([&] { return scanner->setupDevices().empty(); }));
  run(1);
  // The id is the one set in SetUp, and the full comparison shows that one attempt was enough.
  EXPECT_EQ(bodiesOf("/setup/forget_wifi"), std::vector<std::string>{R"({"wpa_id":3})"});
  // No device is left to list, so the app returns to its startup state.
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateStartup);
}

TEST_F(DeviceSettingsTest, ForgettingWithOtherDevicesLeftGoesBackToTheList) {
  scanner->startScan();
  auto other = std::make_shared<SetupPlixDevice>(std::string("192.0.2.9"));
  other->setDeviceID("kb-other");
  scanner->addSetupDevice(other);
  scanner->addSetupDevice(device);
  const auto screen = std::make_shared<SettingsWiFiViewController>(device);
  push(screen);
  // Called directly, which skips the confirmation dialog.
  screen->confirmForgetNetwork();
  EXPECT_TRUE(loadingShown());
  // Of the two devices only the forgotten one goes; the other keeps the app out of the start
  // screen.
  ASSERT_TRUE(drive([&] { return scanner->setupDevices().size() == 1; }));
  run(1);
  EXPECT_EQ(bodiesOf("/setup/forget_wifi").size(), 1u);
  EXPECT_FALSE(loadingShown());
  EXPECT_EQ(navigation->topController(), root);
}

TEST_F(DeviceSettingsTest, AForgetThatFailsIsSaidAndKeepsTheDeviceAndTheScreen) {
  kbtest::TestHttpServer::Reply cut = kbtest::TestHttpServer::Reply::text(200, "{}");
  // The connection is reset before the first body byte, so the request fails in transport although
  // the status is 200.
  cut.cutAfterBodyBytes = 0;
  cut.cut = kbtest::TestHttpServer::Reply::Cut::kReset;
  const struct {
    const char* name;
    // A device that answers with an error status gives no subtitle; a broken connection is
    // explained in one.
    kbtest::TestHttpServer::Reply reply;
    std::string subtitle;
  } cases[] = {
      {"refused", kbtest::TestHttpServer::Reply::text(400, ""), ""},
      {"unreachable", cut, AppLocalizedString("SETUP_DEVICE_CONNECTION_ERROR")},
  };
  const auto screen = showWiFiSettingsOfTheOnlyDevice();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    server.route("POST", "/setup/forget_wifi", test.reply);
    // Requests add up over both cases, so the second case does not start from zero.
    const auto before = bodiesOf("/setup/forget_wifi").size();
    tap(SettingsWiFiView::kForgetIdentifier);
    run(1);
    tapText(AppLocalizedString("DEVICE_SETTINGS_FORGET_WIFI_CONFIRMATION_ACTION"));
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
    run(1);
    EXPECT_EQ(shownAlert()->title(), AppLocalizedString("DEVICE_SETTINGS_FORGET_WIFI_ERROR"));
    EXPECT_EQ(shownAlert()->subtitle(), test.subtitle);
    // The alert comes after the last attempt. The constant counts all attempts, the first
    // included, and a refusal is tried as often as a broken connection.
    EXPECT_EQ(bodiesOf("/setup/forget_wifi").size(),
              before + SettingsWiFiViewController::kForgetRetryCount);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(navigation->topController(), screen);
    EXPECT_EQ(scanner->setupDevices(), std::vector<std::shared_ptr<SetupPlixDevice>>{device});
    EXPECT_NE(app->appState(), AppDelegate::kAppStateStartup);
    tap(VELAlertView::kAcknowledgeButtonAutomationIdentifier);
    run(1);
    // An alert still shown would end the next case's wait at once, before its own requests were
    // made.
    ASSERT_EQ(shownAlert(), nullptr);
  }
}

TEST_F(DeviceSettingsTest, ADeviceThatKeepsNoNetworkOffersNoForget) {
  // A missing network name and an empty one are treated alike: an empty label and no forget
  // button.
  for (const auto& ssid : {std::optional<std::string>(), std::optional<std::string>("")}) {
    device->setSsid(ssid);
    const auto screen = std::make_shared<SettingsWiFiViewController>(device);
    push(screen);
    EXPECT_EQ(screen->settingsWiFiView()->networkSSIDLabel()->text(), "");
    EXPECT_TRUE(screen->settingsWiFiView()->forgetNetworkButton()->isHidden());
    navigation->popViewController(false);
    run(1);
  }
  device->setSsid("Home");
  const auto screen = std::make_shared<SettingsWiFiViewController>(device);
  push(screen);
  EXPECT_FALSE(screen->settingsWiFiView()->forgetNetworkButton()->isHidden());
}

class DeviceSettingsTabletTest : public DeviceSettingsTest {
 protected:
  DeviceSettingsTabletTest() : DeviceSettingsTest(platform::PlatformProfile::pad()) {}
  // The tablet's device list in the window, with the device chosen (the scanner lists it).
  std::shared_ptr<DeviceListSplitViewController> showSplitViewWithTheDevice() {
    // Callers start the scan before calling this.
    scanner->addSetupDevice(device);
    const auto split =
        DeviceListSplitViewController::create(std::make_shared<DeviceScreenContext>());
    // Takes the place of the navigation controller shown in SetUp, so tablet tests push on the
    // split view's detail navigation instead.
    ui.window->setRootViewController(split);
    run(1);
    split->setSelectedDevice(device);
    run(1);
    return split;
  }
};

TEST_F(DeviceSettingsTabletTest, ForgettingBesideTheListResetsTheSplitView) {
  scanner->startScan();
  auto other = std::make_shared<SetupPlixDevice>(std::string("192.0.2.9"));
  other->setDeviceID("kb-other");
  scanner->addSetupDevice(other);
  const auto split = showSplitViewWithTheDevice();
  const auto screen = std::make_shared<SettingsWiFiViewController>(device);
  split->detailViewNavigationController()->pushViewController(screen, false);
  run(1);
  screen->confirmForgetNetwork();
  ASSERT_TRUE(drive([&] { return scanner->setupDevices().size() == 1; }));
  run(1);
  // On the tablet the forgotten device is also deselected, where the phone goes back to the root
  // screen.
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateNoSelection);
  EXPECT_EQ(split->selectedDevice(), nullptr);
}

// The left edge of the view's frame in the window.
float windowMinX(const platform::View& view) {
  // Converts the bounds, because a frame is already in the superview's coordinates; a null target
  // stands for the window.
  return view.convertRectToView(view.bounds(), nullptr).minX();
}

TEST_F(DeviceSettingsTabletTest, TheNameAndFeedbackScreensKeepThePhonesMarginFromTheDivider) {
  scanner->startScan();
  const auto detail = showSplitViewWithTheDevice()->detailViewNavigationController();
  // The right edge of the divider, where the detail pane begins.
  const float divider = platform::SplitViewController::kFirstPaneWidth +
                        platform::SplitViewController::kDividerWidth;
  for (const auto orientation :
       {platform::InterfaceOrientation::Portrait, platform::InterfaceOrientation::LandscapeLeft}) {
    SCOPED_TRACE(orientation == platform::InterfaceOrientation::Portrait ? "portrait"
                                                                          : "landscape");
    driver.rotate(orientation);
    run(1);
    const float paneRight = ui.window->bounds().maxX();
    // Makes sure the rotation has reached the window before positions are compared: 768 points
    // wide upright, 1024 in landscape.
    EXPECT_EQ(paneRight, orientation == platform::InterfaceOrientation::Portrait ? 768 : 1024);
    // On the phone both texts start at the screen's left edge and end at its right edge (the
    // text views' own padding is the margin): beside the list they start at the divider.
    const auto name = SettingsDeviceNameViewController::create(device);
    detail->pushViewController(name, false);
    run(1);
    const auto& explanation = *name->deviceNameView()->explanationTextView();
    EXPECT_EQ(windowMinX(*name->view()), divider);
    EXPECT_EQ(windowMinX(explanation), divider);
    EXPECT_EQ(windowMinX(explanation) + explanation.frame().size.width, paneRight);
    EXPECT_EQ(windowMinX(*name->deviceNameView()->exampleNamesTextView()), divider);
    // The field keeps the same 8 points that the bare view gives it in a phone layout.
    EXPECT_EQ(windowMinX(*name->deviceNameView()->nameField()), divider + 8);
    // Removes the screen so that the next one, and the next orientation, start from the same
    // stack.
    detail->popViewController(false);
    run(1);

    // The callback does nothing, as only the layout is examined here.
    const auto feedback = SettingsFeedbackViewController::create(device, [](const auto&) {});
    detail->pushViewController(feedback, false);
    run(1);
    const auto& text = *feedback->feedbackTextView();
    EXPECT_EQ(windowMinX(text), divider);
    EXPECT_EQ(windowMinX(text) + text.frame().size.width, paneRight);
    detail->popViewController(false);
    run(1);
  }
}

}  // namespace
}  // namespace setupscreenstest
