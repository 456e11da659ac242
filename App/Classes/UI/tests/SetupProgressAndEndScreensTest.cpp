#include <gtest/gtest.h>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceFinishViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceSuccessfulView.h"
#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"
#include "App/Classes/UI/SetupDeviceUnsuccessfulView.h"
#include "App/Classes/UI/SetupDeviceUpdateOnlyView.h"
#include "App/Classes/UI/SetupDeviceUpdateOnlyViewController.h"
#include "App/Classes/UI/SetupDeviceWiFiView.h"
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"
#include "App/Classes/UI/SetupEndDialog.h"
#include "SetupScreensTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace setupscreenstest {
namespace {

// The Wi-Fi form over the scripted device with "Home" chosen and a good password typed.
class ProgressTest : public FakeDeviceScreenTest {
 protected:
  void SetUp() override {
    reachNetworks();
    session = factory->session;
    session->setSelectedWiFiNetwork((*session->wifiNetworks())[0]);
    form = SetupDeviceWiFiViewController::create(session);
    vel_navigationController(*top<SetupDeviceIntroViewController>())
        ->pushViewController(form, false);
    run(1);
    form->wifiView()->passwordField()->setText("correct horse");
  }
  std::shared_ptr<SetupDeviceFinishViewController> startSetUp() {
    tap(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
    return std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented());
  }

  std::shared_ptr<SetupSession> session;
  std::shared_ptr<SetupDeviceWiFiViewController> form;
};

TEST_F(ProgressTest, AWrongPasswordEndsOnTheFormWithTheDevicesReason) {
  const auto progress = startSetUp();
  ASSERT_NE(progress, nullptr);
  EXPECT_NE(
      driver.findByText(AppLocalizedFormat("SETTING_UP_DEVICE_2_FMT_2", "Living Room", "Home")),
      nullptr);
  setupState = 31;
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->title(),
            AppLocalizedFormat("SETUP_ERROR_CONFIGURE_WIFI", "Living Room", "Home"));
  EXPECT_EQ(shownAlert()->subtitle(),
            AppLocalizedString("SETUP_ERROR_CONFIGURE_WIFI_WRONG_PASSWORD"));
  EXPECT_EQ(topPresented(), ui.window->rootViewController());
  EXPECT_FALSE(session->isSettingUpDevice());
}

TEST(ProgressMessages, EachFailureStateHasItsReason) {
  const std::pair<long, std::optional<std::string>> cases[] = {
      {10, "SETUP_ERROR_CONFIGURE_WIFI_MONITOR_FAILURE"},
      {11, "SETUP_ERROR_CONFIGURE_WIFI_MONITOR_FAILURE"},
      {21, "SETUP_ERROR_CONFIGURE_WIFI_WRONG_SSID"},
      {31, "SETUP_ERROR_CONFIGURE_WIFI_WRONG_PASSWORD"},
      {41, "SETUP_ERROR_CONFIGURE_WIFI_BAD_AP"},
      {0, std::nullopt},
      {60, std::nullopt},
  };
  for (const auto& [state, subtitle] : cases)
    EXPECT_EQ(SetupDeviceFinishViewController::subtitleKeyForSetupState(state), subtitle) << state;
}

TEST_F(ProgressTest, AFailureWithoutAReasonShowsTheGeneralMessage) {
  const auto progress = startSetUp();
  ASSERT_NE(progress, nullptr);
  progress->setupSessionDidFailToSaveWiFi(*session, session->device());
  run(1);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("SETUP_ERROR_TITLE"));
  EXPECT_EQ(shownAlert()->subtitle(), AppLocalizedString("SETUP_ERROR_SUBTITLE"));
  EXPECT_EQ(topPresented(), ui.window->rootViewController());
  // Closing the progress screen cancelled the attempt.
  EXPECT_FALSE(session->isSettingUpDevice());
}

TEST_F(ProgressTest, AFailureOffTheHotspotShowsNoDialog) {
  const auto progress = startSetUp();
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(progress->hasBeenDismissed());
  setOnHotspot(false);
  progress->setupSessionDidFailToSaveWiFi(*session, session->device());
  run(1);
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_TRUE(progress->hasBeenDismissed());
  // The form, on show again, sends the user back to the hotspot.
  EXPECT_NE(std::dynamic_pointer_cast<LostHotspotConnectionViewController>(topPresented()),
            nullptr);
}

TEST_F(ProgressTest, AppearingAfterTheSetUpEndedDismissesItself) {
  const auto progress = SetupDeviceFinishViewController::create(session);
  progress->presentInViewController(form);
  run(1);
  EXPECT_TRUE(progress->hasBeenDismissed());
  EXPECT_EQ(topPresented(), ui.window->rootViewController());
}

TEST_F(ProgressTest, AnUpdateOnlyDeviceEndsOnTheFinishedScreenAfterContinue) {
  savedState = 62;
  const auto progress = startSetUp();
  ASSERT_NE(progress, nullptr);
  // Once the progress shows: earlier, how soon the device answers would decide what shows.
  setupState = 62;
  ASSERT_TRUE(drive([&] {
    return std::dynamic_pointer_cast<SetupDeviceUpdateOnlyViewController>(topPresented()) !=
           nullptr;
  }));
  run(1);
  EXPECT_EQ(session->result(), SetupSession::kResultUpdateOnly);
  const auto logged = loggedEvents().size();

  tap(SetupDeviceUpdateOnlyView::kContinueIdentifier);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateSetupFinished);
  EXPECT_EQ(factory->built.back(), "panel");
  EXPECT_EQ(factory->built[factory->built.size() - 2], "finished 2");
  EXPECT_NE(driver.findByIdentifier(SetupDeviceSuccessfulView::kLearnMoreIdentifier), nullptr);
  const auto events = loggedEvents();
  ASSERT_GE(events.size(), logged);
  std::vector<int> types;
  for (auto i = logged; i < events.size(); ++i) types.push_back(static_cast<int>(events[i].type()));
  EXPECT_EQ(types, (std::vector<int>{SetupDeviceUpdateOnlyViewController::kUpdateOnlyEvent,
                                     SetupDeviceSuccessfulViewController::kSetupFinishedEvent}));

  // The side-panel button goes to the panel around the screen.
  const auto finished = std::dynamic_pointer_cast<VELUINavigationController>(
                            factory->panel->childViewControllers().front())
                            ->topController();
  ASSERT_NE(finished->navigationItem.get()->leftBarButtonItem(), nullptr);
  finished->navigationItem.get()->leftBarButtonItem()->sendAction();
  EXPECT_EQ(factory->panel->navButtonTaps, 1);
}

// A link that reached the app during the set-up waits for its end, then shows with the end told
// over it: a failure as the progress screen tells it, a result as its end screen tells it.
class ProgressWithALinkTest : public ProgressTest {
 protected:
  static constexpr const char* kLink = "kestrelbox://x-callback-url/open?x-source=Notes";

  void openTheLink() { app->applicationOpenURL(kLink, std::nullopt, std::nullopt); }
  // The device ends as it is told to once the link waits: how soon it answers decides nothing.
  void expectTheLinkToShowWithTheEnd(const std::function<void()>& deviceEnds,
                                     const std::string& title, const std::string& subtitle) {
    ASSERT_NE(startSetUp(), nullptr);
    openTheLink();
    run(1);
    EXPECT_TRUE(app->hasHeldLaunchURL());
    EXPECT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
    deviceEnds();
    ASSERT_TRUE(drive([&] { return app->appState() == AppDelegate::kAppStateIdleScreenHome; }));
    run(1);
    EXPECT_FALSE(app->hasHeldLaunchURL());
    expectTold(title, subtitle);
  }
  void expectTold(const std::string& title, const std::string& subtitle) {
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), title);
    EXPECT_EQ(shownAlert()->subtitle(), subtitle);
  }
  void expectTheWrongPasswordToldOverTheLinksScreen() {
    EXPECT_EQ(app->appState(), AppDelegate::kAppStateIdleScreenHome);
    expectTold(AppLocalizedFormat("SETUP_ERROR_CONFIGURE_WIFI", "Living Room", "Home"),
               AppLocalizedString("SETUP_ERROR_CONFIGURE_WIFI_WRONG_PASSWORD"));
    // Only the link's screen is in the window, nothing of the set-up's over or under it.
    EXPECT_EQ(topPresented(), ui.window->rootViewController());
    const auto shown = ui.window->subviews();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(), factory->panel->view());
  }
  // "Set up" tapped, and the run loop turned without the clock: the progress screen stays on its
  // way in, however long the device takes to answer.
  std::shared_ptr<SetupDeviceFinishViewController> tapSetUpAndHoldTheClock() {
    const auto button =
        driver.findByIdentifier(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
    if (!button) return nullptr;
    driver.tap(*button);
    return std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented());
  }
  bool awaitWithoutTheClock(const std::function<bool()>& predicate) {
    return platform::RunLoop::main().runUntil(predicate, 60, 0.01);
  }
};

TEST_F(ProgressWithALinkTest, AFailure) {
  expectTheLinkToShowWithTheEnd(
      [&] { setupState = 31; },
      AppLocalizedFormat("SETUP_ERROR_CONFIGURE_WIFI", "Living Room", "Home"),
      AppLocalizedString("SETUP_ERROR_CONFIGURE_WIFI_WRONG_PASSWORD"));
}

TEST_F(ProgressWithALinkTest, AnUpdateOnly) {
  savedState = 62;
  const auto logged = loggedEvents().size();
  expectTheLinkToShowWithTheEnd([&] { setupState = 62; },
                                AppLocalizedString("SETUP_SOFTWARE_UPDATE_TITLE"),
                                AppLocalizedString("SETUP_DEVICE_UPDATE_EXPLANATION"));
  const auto events = loggedEvents();
  ASSERT_GT(events.size(), logged);
  EXPECT_EQ(events.back().type(), SetupDeviceSuccessfulViewController::kSetupFinishedEvent);
}

// The computer left the hotspot before the set-up failed: no set-up screen is left to ask the
// user back to it, and the dialog tells the failure over the link's screen.
TEST_F(ProgressWithALinkTest, AFailureOffTheHotspot) {
  expectTheLinkToShowWithTheEnd(
      [&] {
        setOnHotspot(false);
        setupState = 31;
      },
      AppLocalizedFormat("SETUP_ERROR_CONFIGURE_WIFI", "Living Room", "Home"),
      AppLocalizedString("SETUP_ERROR_CONFIGURE_WIFI_WRONG_PASSWORD"));
}

// The device fails before the progress screen is fully in: the link's screen shows alone with
// the failure told over it.
TEST_F(ProgressWithALinkTest, AFailureBeforeTheProgressShows) {
  const auto progress = tapSetUpAndHoldTheClock();
  ASSERT_NE(progress, nullptr);
  openTheLink();
  EXPECT_TRUE(app->hasHeldLaunchURL());
  // The clock held, the screen is still on its way in when the device fails; the link's screen
  // then takes its place, ending its slide.
  EXPECT_FALSE(progress->hasBeenDisplayed());
  setupState = 31;
  ASSERT_TRUE(awaitWithoutTheClock(
      [&] { return app->appState() == AppDelegate::kAppStateIdleScreenHome; }));
  run(1);
  expectTheWrongPasswordToldOverTheLinksScreen();
}

// A link that comes once the set-up has failed opens at once, and the failure stays told over
// its screen, however far the failure had come: the progress screen still on its way in (the
// clock held), or the alert shown.
TEST_F(ProgressWithALinkTest, AFailureWhileTheProgressScreenIsOnItsWayInStaysTold) {
  ASSERT_NE(tapSetUpAndHoldTheClock(), nullptr);
  setupState = 31;
  ASSERT_TRUE(awaitWithoutTheClock([&] { return !session->isSettingUpDevice(); }));
  openTheLink();
  EXPECT_FALSE(app->hasHeldLaunchURL());
  run(1);
  expectTheWrongPasswordToldOverTheLinksScreen();
}

TEST_F(ProgressWithALinkTest, AFailureAlertStaysToldOverTheLinksScreen) {
  ASSERT_NE(startSetUp(), nullptr);
  setupState = 31;
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  run(1);
  openTheLink();
  run(1);
  expectTheWrongPasswordToldOverTheLinksScreen();
  // Closed, it is gone for good: the next screen shows without it.
  dismissAlerts();
  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
  run(1);
  EXPECT_EQ(shownAlert(), nullptr);
}

// A new start on another device or size (the host's window menu) cuts nothing short: before
// "Set up" it goes at once; once the device is told its settings it waits for the set-up's end
// (the latest one asked for), and the end is told in the app started anew, over the screen of a
// link that waited too.
class ProgressWithANewStartTest : public ProgressWithALinkTest {
 protected:
  // Asks for a new start that records what the app had done by then.
  bool askForANewStart(const std::string& name) {
    return app->deferStartAnew([this, name] {
      started.push_back(name);
      savesBeforeTheStart = requestsTo("/setup/save_wifi");
      toldBeforeTheStart = shownAlert() != nullptr;
      stateAtTheStart = app->appState();
    });
  }
  std::vector<std::string> started;
  std::size_t savesBeforeTheStart = 0;
  bool toldBeforeTheStart = false;
  std::int32_t stateAtTheStart = 0;
};

TEST_F(ProgressWithANewStartTest, AnUpdateOnly) {
  EXPECT_FALSE(askForANewStart("before Set up"));
  savedState = 62;
  ASSERT_NE(startSetUp(), nullptr);
  EXPECT_TRUE(askForANewStart("Pad"));
  EXPECT_TRUE(askForANewStart("375 x 667"));
  run(1);
  EXPECT_TRUE(started.empty());
  setupState = 62;
  ASSERT_TRUE(drive([&] { return !started.empty(); }));
  run(1);
  EXPECT_EQ(started, std::vector<std::string>{"375 x 667"});
  EXPECT_EQ(savesBeforeTheStart, 1u);
  EXPECT_FALSE(toldBeforeTheStart);
  EXPECT_EQ(stateAtTheStart, AppDelegate::kAppStateNewDeviceSetup);
  EXPECT_FALSE(app->hasHeldStartAnew());
  expectTold(AppLocalizedString("SETUP_SOFTWARE_UPDATE_TITLE"),
             AppLocalizedString("SETUP_DEVICE_UPDATE_EXPLANATION"));
}

TEST_F(ProgressWithANewStartTest, AFailureWithALinkWaitingToo) {
  ASSERT_NE(startSetUp(), nullptr);
  openTheLink();
  EXPECT_TRUE(askForANewStart("Pad"));
  run(1);
  setupState = 31;
  ASSERT_TRUE(drive([&] { return !started.empty(); }));
  run(1);
  EXPECT_EQ(started, std::vector<std::string>{"Pad"});
  EXPECT_EQ(savesBeforeTheStart, 0u);
  EXPECT_FALSE(toldBeforeTheStart);
  EXPECT_EQ(stateAtTheStart, AppDelegate::kAppStateNewDeviceSetup);
  EXPECT_FALSE(app->hasHeldLaunchURL());
  expectTheWrongPasswordToldOverTheLinksScreen();
}

// The finished screen of a session that ended elsewhere.
class EndScreenTest : public ScreenTest {
 protected:
  void SetUp() override { app->applicationDidFinishLaunching({}); }
  std::shared_ptr<SetupSession> sessionWithNetwork(std::optional<std::string> ssid) {
    auto session = idleSession();
    session->setUpdatedName("Den");
    auto network = std::make_shared<WiFiNetwork>();
    network->setSsid(std::move(ssid));
    session->setSelectedWiFiNetwork(network);
    return session;
  }
};

TEST_F(EndScreenTest, UnfoundDevicesExplainWhyAndLeadOn) {
  const std::string model = AppLocalizedDeviceModel();
  struct Case {
    int result;
    std::optional<std::string> ssid;
    std::string message;
    const char* button;
    std::string opened;
  };
  const std::string help = SetupDeviceSuccessfulViewController::kHelpURL;
  const Case cases[] = {
      {3, "Home", AppLocalizedFormat("SETUP_SUCCESSFUL_FAILED_SSDP_FMT_1", "Den"),
       SetupDeviceUnsuccessfulView::kLearnMoreIdentifier, help + "?id=upnp"},
      {4, "Home", AppLocalizedFormat("SETUP_UNSUCCESSFUL_UNKNOWN_FMT_3", "Den", model, model),
       SetupDeviceUnsuccessfulView::kLearnMoreIdentifier, help + "?id=apisolation"},
      {5, std::nullopt, AppLocalizedFormat("SETUP_UNSUCCESSFUL_UNKNOWN_FMT_3", "Den", model, model),
       SetupDeviceUnsuccessfulView::kLearnMoreIdentifier, help + "?id=apisolation"},
      {5, "Home",
       AppLocalizedFormat("SETUP_UNSUCCESSFUL_UNKNOWN_DIFFERENT_SSID_FMT_4", "Den", model, model,
                          "Home"),
       SetupDeviceUnsuccessfulView::kFinishIdentifier, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const auto before = launcher->openedUrls().size();
    const auto session = sessionWithNetwork(c.ssid);
    // Where the end screen cannot show, its dialog says the same.
    const auto dialog = SetupEndDialog::dialogForResult(*session, c.result);
    EXPECT_EQ(dialog->title(), AppLocalizedString("SETUP_UNSUCCESSFUL_TITLE"));
    EXPECT_EQ(dialog->subtitle(), c.message);
    show(std::make_shared<SetupDeviceSuccessfulViewController>(session, c.result));
    const auto message =
        std::dynamic_pointer_cast<platform::TextView>(driver.findByText(c.message));
    ASSERT_NE(message, nullptr);
    // Only one of the two buttons is there.
    const bool finishes = std::string(c.button) == SetupDeviceUnsuccessfulView::kFinishIdentifier;
    EXPECT_EQ(driver.findByIdentifier(SetupDeviceUnsuccessfulView::kLearnMoreIdentifier) != nullptr,
              !finishes);
    tap(c.button);
    if (finishes) {
      // Back to the initial state: on the hotspot that is a new set-up.
      EXPECT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
      EXPECT_EQ(launcher->openedUrls().size(), before);
    } else {
      ASSERT_EQ(launcher->openedUrls().size(), before + 1);
      EXPECT_EQ(launcher->openedUrls().back(), c.opened);
    }
  }
}

TEST_F(EndScreenTest, TheFinishedEventTimesTheWholeSetUp) {
  const auto session = sessionWithNetwork("Home");
  session->device()->setUptime(42);
  ui.clock->advance(30);
  show(std::make_shared<SetupDeviceSuccessfulViewController>(session, 1));
  const auto events = loggedEvents();
  ASSERT_FALSE(events.empty());
  const auto& event = events.back();
  EXPECT_EQ(static_cast<int>(event.type()),
            SetupDeviceSuccessfulViewController::kSetupFinishedEvent);
  EXPECT_EQ(event.durationms(), 30000);
  EXPECT_EQ(event.value(), 42);
  EXPECT_NE(driver.findByText(AppLocalizedFormat("SETUP_SUCCESSFUL_TITLE_FMT_1", "Den")), nullptr);

  tap(SetupDeviceSuccessfulView::kLearnMoreIdentifier);
  ASSERT_FALSE(launcher->openedUrls().empty());
  EXPECT_EQ(launcher->openedUrls().back(), SetupDeviceSuccessfulViewController::kLearnMoreURL);
  ASSERT_EQ(loggedEvents().size(), 2u);
  const auto learn = loggedEvents().back();
  EXPECT_EQ(static_cast<int>(learn.type()), SetupDeviceSuccessfulViewController::kLearnMoreEvent);
  EXPECT_EQ(learn.value(), 2);
}

TEST_F(EndScreenTest, LearnMoreWithNoProgramForTheLinkSaysWhy) {
  show(std::make_shared<SetupDeviceSuccessfulViewController>(sessionWithNetwork("Home"), 1));
  launcher->setHandledSchemes({});
  tap(SetupDeviceSuccessfulView::kLearnMoreIdentifier);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("LINK_OPEN_ERROR"));
  EXPECT_EQ(shownAlert()->subtitle(), "No program opens https links.");
  EXPECT_TRUE(launcher->openedUrls().empty());
}

}  // namespace
}  // namespace setupscreenstest
