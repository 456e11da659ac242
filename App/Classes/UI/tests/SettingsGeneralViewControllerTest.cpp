/*
 * Tests the general settings screen of one device against a simulated device: its layout, the two
 * opt-in boxes, the offers check, reboot, reset and the licence page. SetUp fills a record,
 * registers it with the scanner and pushes the screen over a plain root controller, so the top
 * controller tells where an action led. Faults are injected into the simulated device before a tap
 * and decide how the request ends. The opt-in, offers and reset tests then wait in two steps,
 * first for the request and then for its overlay, before they look at the record, the boxes or the
 * alerts.
 */
#include "App/Classes/UI/SettingsGeneralViewController.h"

#include <gmock/gmock.h>

#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/OneTimeLoadingWebViewController.h"
#include "App/Classes/UI/tests/SimulatedDeviceScreensTest.h"
#include "tests/fixtures/FakeWebViewEngine.h"

namespace {

using ::testing::ElementsAre;
using Fault = kbtest::SimulatedDevice::Fault;

class SettingsGeneralTest : public appscreenstest::SimulatedDeviceScreensTest {
 protected:
  void SetUp() override {
    SimulatedDeviceScreensTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so without this
    // check the lines below would go on with a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    record->setMacAddress("FA:8F:CA:00:12:AA");
    // The starting point for the opt-in tests: the crash report box is checked and the device ID
    // box is not. Expected values further down, such as (true, true, true), are changes from this
    // state.
    record->setOptIn(PlixOptIn(true, true, false));
    // The reboot and reset tests count the scanner's set-up devices, so the record has to be among
    // them from the start.
    scanner()->addSetupDevice(record);
    root = std::make_shared<platform::ViewController>();
    navigation = showInNavigation(root);
    general = SettingsGeneralViewController::create(record);
    navigation->pushViewController(general, false);
    ui.run(1);
    view = general->settingsGeneralView();
  }

  // True while the screen holds a loading controller, which it does from the tap until the
  // device's answer has been dealt with.
  bool running() const { return general->loadingViewController() != nullptr; }
  // Asked separately from running() because the overlay may still be presented for a while after
  // the request has ended.
  bool overlayGone() const { return navigation->presentedViewController() == nullptr; }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<VELUINavigationController> navigation;
  std::shared_ptr<SettingsGeneralViewController> general;
  std::shared_ptr<SettingsGeneralView> view;
};

TEST_F(SettingsGeneralTest, ShowsTheDeviceFactsInOneColumn) {
  EXPECT_EQ(general->title.get(), "General");
  EXPECT_EQ(view->buildVersionLabel()->text(), "1.0");
  EXPECT_EQ(view->macAddressLabel()->text(), "FA:8F:CA:00:12:AA");
  EXPECT_EQ(view->ipAddressLabel()->text(), "127.0.0.1");
  EXPECT_TRUE(view->sendCrashReportsCheckboxView()->checkbox()->checked());
  EXPECT_FALSE(view->sendDeviceIDCheckboxView()->checkbox()->checked());

  // No country code: no country rows and no gap for them.
  view->layoutIfNeeded();
  EXPECT_TRUE(view->countryCodeTitleLabel()->isHidden());
  // The column starts 20 below the top. A value stands 3 below its title and the next title 20
  // below that value, which is the pattern the following checks walk through.
  EXPECT_EQ(view->buildVersionTitleLabel()->frame().minY(), 20);
  EXPECT_EQ(view->buildVersionLabel()->frame().minY(),
            view->buildVersionTitleLabel()->frame().maxY() + 3);
  EXPECT_EQ(view->macAddressTitleLabel()->frame().minY(),
            view->buildVersionLabel()->frame().maxY() + 20);
  EXPECT_EQ(view->sendCrashReportsCheckboxView()->frame().minY(),
            view->ipAddressLabel()->frame().maxY() + 20);
  // The two boxes touch, with no gap of 20 between them, so they read as one group.
  EXPECT_EQ(view->sendDeviceIDCheckboxView()->frame().minY(),
            view->sendCrashReportsCheckboxView()->frame().maxY());
  EXPECT_GE(view->openSourceLicensesButton()->frame().size.height, 44);
  EXPECT_EQ(view->checkForOffersButton()->frame().minY(),
            view->otherLicensesButton()->frame().maxY() + 20);
  EXPECT_EQ(view->resetButton()->frame().size, view->rebootButton()->frame().size);
  // The reset button is the lowest element, and the content ends 20 below it. Anything added under
  // it would have to move this edge or it could not be scrolled into view.
  EXPECT_EQ(view->contentSize().height, view->resetButton()->frame().maxY() + 20);
  for (const auto& element : std::vector<std::shared_ptr<platform::View>>{
           view->buildVersionLabel(), view->sendDeviceIDCheckboxView(), view->resetButton()}) {
    EXPECT_EQ(element->frame().size.width, 280);  // 296 - 16 on a phone
    // A width of 280 centred on 160 runs from 20 to 300, which leaves equal margins on a 320 wide
    // phone.
    EXPECT_EQ(element->frame().midX(), 160);
  }

  record->setLocation(PlixLocation(std::nullopt, "DE"));
  // Changing the record is followed by an explicit update and a layout pass. The country rows then
  // push in between the build version and the MAC address, with the same gaps of 20.
  general->updateDeviceInfo();
  view->layoutIfNeeded();
  EXPECT_FALSE(view->countryCodeTitleLabel()->isHidden());
  EXPECT_EQ(view->countryCodeLabel()->text(), "DE");
  EXPECT_EQ(view->countryCodeTitleLabel()->frame().minY(),
            view->buildVersionLabel()->frame().maxY() + 20);
  EXPECT_EQ(view->macAddressTitleLabel()->frame().minY(),
            view->countryCodeLabel()->frame().maxY() + 20);
}

TEST_F(SettingsGeneralTest, ACheckboxChangesOnlyOnceTheDeviceTookTheOptIn) {
  // The delay keeps the request open long enough for the next two checks to see the state in
  // between: loading, with the box still showing its old value.
  simulated->setSlowAnswerDelay(2);
  simulated->inject(Fault::kSlowAnswers);
  driver.tap(*view->sendCrashReportsCheckboxView()->checkbox());
  EXPECT_TRUE(running());
  EXPECT_TRUE(view->sendCrashReportsCheckboxView()->checkbox()->checked());
  ASSERT_TRUE(runUntil([&] { return !running(); }, 0.5));
  ASSERT_TRUE(runUntil([&] { return overlayGone(); }));
  // Unchecking crash reports clears the first two flags together: (true, true, false) becomes
  // (false, false, false).
  EXPECT_EQ(record->optIn(), PlixOptIn(false, false, false));
  EXPECT_FALSE(view->sendCrashReportsCheckboxView()->checkbox()->checked());
  EXPECT_TRUE(alerts().empty());

  // A refused change leaves box and record as they were.
  simulated->clear(Fault::kSlowAnswers);
  // The slow answers are cleared first, so this half tests the error status by itself.
  simulated->inject(Fault::kErrorStatus);
  driver.tap(*view->sendDeviceIDCheckboxView()->checkbox());
  ASSERT_TRUE(runUntil([&] { return !running(); }, 1));
  ASSERT_TRUE(runUntil([&] { return overlayGone(); }));
  EXPECT_THAT(alertTitles(), ElementsAre("The setting could not be saved."));
  EXPECT_FALSE(view->sendDeviceIDCheckboxView()->checkbox()->checked());
  EXPECT_EQ(record->optIn(), PlixOptIn(false, false, false));
}

TEST_F(SettingsGeneralTest, TheTextOfAnOptInAnswersAsItsBox) {
  driver.tap(*view->sendDeviceIDCheckboxView()->textView());
  EXPECT_TRUE(running());
  ASSERT_TRUE(runUntil([&] { return !running(); }));
  ASSERT_TRUE(runUntil([&] { return overlayGone(); }));
  // The device ID box sets the third flag and leaves the first two, so the crash report box must
  // still be checked afterwards.
  EXPECT_EQ(record->optIn(), PlixOptIn(true, true, true));
  EXPECT_TRUE(view->sendDeviceIDCheckboxView()->checkbox()->checked());
  EXPECT_TRUE(view->sendCrashReportsCheckboxView()->checkbox()->checked());
}

TEST_F(SettingsGeneralTest, OffersAskFirstUnlessTheSerialIsSentAnyway) {
  press(*view->checkForOffersButton());
  // The question comes before the request: nothing may be loading until "Send" is pressed.
  EXPECT_FALSE(running());
  ASSERT_THAT(alertTitles(),
              ElementsAre("To check for offers the device's serial number is sent."));
  pressAlertButton("Send");
  // The simulated receiver has no offers application: the check fails.
  ASSERT_TRUE(runUntil([&] { return !running(); }, 1));
  ASSERT_TRUE(runUntil([&] { return overlayGone(); }));
  EXPECT_EQ(alertTitles().back(), "Offers could not be checked.");
  const auto events = app->analyticsLog()->analyticEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().type(), 63);
  EXPECT_EQ(events.back().value(), 0);

  // With the third flag set the serial number is sent anyway, so the same button starts the check
  // at once. The number of alerts taken before the press is the baseline, which keeps the dialogs
  // of the first half out of the comparison.
  record->setOptIn(PlixOptIn(true, true, true));
  const auto dialogs = alerts().size();
  press(*view->checkForOffersButton());
  EXPECT_TRUE(running());
  EXPECT_EQ(alerts().size(), dialogs);
}

TEST_F(SettingsGeneralTest, RebootModesFollowTheDevice) {
  EXPECT_EQ(SettingsGeneralViewController::rebootModeForDevice(*record),
            SettingsGeneralViewController::kRebootNow);
  // A pending update is the one thing changed between the two checks, so it alone turns the mode
  // from kRebootNow to kRebootToUpdate.
  record->setHasUpdate(true);
  EXPECT_EQ(SettingsGeneralViewController::rebootModeForDevice(*record),
            SettingsGeneralViewController::kRebootToUpdate);
}

TEST_F(SettingsGeneralTest, RebootingTheOnlyDeviceGoesToTheStartScreen) {
  press(*view->rebootButton());
  EXPECT_THAT(alertTitles(), ElementsAre("Reboot the device?"));
  pressAlertButton("Reboot");
  ASSERT_TRUE(runUntil([&] { return !running(); }));
  // The rebooted device leaves the scanner's set-up devices. As it was the last one, the app has
  // no list to go back to and builds the startup screen instead.
  EXPECT_TRUE(scanner()->setupDevices().empty());
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateStartup);
  EXPECT_EQ(factory->built, std::vector<std::string>{"startup"});
}

TEST_F(SettingsGeneralTest, ResettingWithOtherDevicesLeftGoesBackToTheList) {
  // A second device makes the difference from the reboot test: of two devices one is left after
  // the reset, so the screen pops to the root instead of starting over.
  scanner()->addSetupDevice(device("Bedroom", "b"));
  press(*view->resetButton());
  EXPECT_EQ(alerts().back()->subtitle(), "All its settings will be lost.");
  pressAlertButton("Reset");
  ASSERT_TRUE(runUntil([&] { return !running(); }));
  ASSERT_TRUE(runUntil([&] { return overlayGone(); }));
  ui.run(1);
  EXPECT_EQ(navigation->topController(), root);
  EXPECT_EQ(scanner()->setupDevices().size(), 1u);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateTermsOfService);
}

TEST_F(SettingsGeneralTest, ALicencePageThatCannotLoadIsTakenAway) {
  // Has to exist before the button is pressed, so that the page gets a fake engine which the test
  // can then make fail.
  kbtest::ScopedFakeWebViewEngines engines;
  EXPECT_EQ(general->openSourceLicensesURL()->absoluteString(),
            "http://127.0.0.1:8008/setup/NOTICE.html.gz");
  press(*view->openSourceLicensesButton());
  ui.run(1);
  const auto page =
      std::dynamic_pointer_cast<OneTimeLoadingWebViewController>(navigation->topController());
  // The cast gives null if another kind of screen is on top, so this must hold before the title is
  // read.
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title.get(), "Open-source licences");
  ASSERT_FALSE(engines.engines().empty());
  // The failure is reported by hand on the newest engine, the one behind the page just opened. The
  // page must then pop itself, leaving the general screen on top with the alert.
  engines.engines().back()->failLoad(platform::Error("test", 1));
  ui.run(1);
  EXPECT_EQ(navigation->topController(), general);
  EXPECT_THAT(alertTitles(), ElementsAre("The licences could not be loaded."));
}

}  // namespace
