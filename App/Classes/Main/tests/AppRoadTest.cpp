// The whole app through its real screens: the app delegate with the app's screen factory, in a
// headless phone window, with the Wi-Fi, the device scanner, the idle-screen backend and the
// set-up device all on addresses nobody answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/App/ScanForDeviceAsyncOperation.h"
#include "App/Classes/Main/AppMain.h"
#include "App/Classes/Main/AppMainScreenFactory.h"
#include "App/Classes/Main/AppScreen.h"
#include "App/Classes/Main/SidePanelBarButtonItem.h"
#include "App/Classes/Main/tests/MainTestSupport.h"
#include "App/Classes/UI/AppSettingsViewController.h"
#include "App/Classes/UI/CallbackHeaderView.h"
#include "App/Classes/UI/DeviceListSplitViewController.h"
#include "App/Classes/UI/DeviceListTableViewController.h"
#include "App/Classes/UI/DeviceListTableViewDeviceCell.h"
#include "App/Classes/UI/DeviceNameView.h"
#include "App/Classes/UI/LoadingView.h"
#include "App/Classes/UI/PlainTableViewController.h"
#include "App/Classes/UI/SettingsDeviceNameViewController.h"
#include "App/Classes/UI/SettingsDeviceViewController.h"
#include "App/Classes/UI/SettingsGeneralView.h"
#include "App/Classes/UI/SettingsGeneralViewController.h"
#include "App/Classes/UI/SettingsLocaleViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupListViewController.h"
#include "App/Classes/UI/StartupViewController.h"
#include "App/Classes/UI/TermsOfServiceView.h"
#include "App/Classes/UI/TermsOfServiceViewController.h"
#include "App/Classes/UI/TimeZoneTableViewController.h"
#include "idle-screen/UI/HalcrestContentViewController.h"
#include "idle-screen/UI/HalcrestWelcomeViewController.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/WifiNetworkMonitor.h"
#include "platform/security/Keychain.h"
#include "platform/security/MemoryKeychain.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeDialDevice.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/panels/VELPanelViewController.h"
#include "ui-toolkit/web-view/VELWebViewController.h"

namespace {

using platform::ViewController;

using maintest::kNobody;

// The real screens; only the set-up session's device sits on a loopback address of its own
// where nothing answers.
struct LoopbackScreenFactory : AppMainScreenFactory {
  std::shared_ptr<AppSetupSession> makeSetupSession(SetupSession::Services services) override {
    services.deviceAddress = "127.83.0.1";
    services.routing = routing;
    return AppMainScreenFactory::makeSetupSession(std::move(services));
  }
  std::shared_ptr<AppViewController> idleScreenHome(
      const std::optional<std::string>& launchURL) override {
    homes.push_back(launchURL.value_or("-"));
    return AppMainScreenFactory::idleScreenHome(launchURL);
  }
  std::shared_ptr<platform::RoutingSource> routing;
  // The launch URL of each idle-screen home made, "-" for none.
  std::vector<std::string> homes;
};

class AppRoadTest : public ::testing::Test {
 protected:
  explicit AppRoadTest(platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : ui(std::move(profile)) {
    platform::Keychain::setShared(std::make_shared<platform::MemoryKeychain>());
    previousDefaults = platform::UserDefaults::standard();
    platform::UserDefaults::setStandard(defaults);
    platform::UrlLauncher::setShared(launcher);
    factory->routing = routing;
    HalcrestManager::Dependencies idleScreen;
    idleScreen.backend.origins.fill(kNobody);
    idleScreen.scannerFactory = [] { return nullptr; };
    idleScreen.notificationCenter = &ui.center;
    AppMain::installIdleScreenManager(std::move(idleScreen));
  }

  ~AppRoadTest() override {
    auto& modals = VELModalWindowController::sharedController();
    for (const auto& modalView : modals.modalViewStack()) modalView->dismissWithCancelAction(true);
    ui.run(1);
    platform::Application::shared()->setDelegate(nullptr);
    app.reset();
    ui.run(1);
    HalcrestManager::setSharedInstance(nullptr);
    platform::UrlLauncher::setShared(nullptr);
    platform::UserDefaults::setStandard(previousDefaults);
    platform::Keychain::setShared(nullptr);
  }

  AppDelegate::Services services() {
    return {factory,
            wifi,
            defaults,
            SetupDeviceScanner::create("Kestrelbox/1.0", searchEndpoint),
            {},
            &ui.center,
            platform::Url::parse(std::string(kNobody) + "/plix/kestrelbox/log"),
            routing};
  }

  void launch(std::optional<std::string> url = std::nullopt) {
    AppDelegate::LaunchOptions options;
    options.url = std::move(url);
    app = AppMain::launch(services(), options);
    ui.run(1);
  }

  // The app of this run goes, as the window drops it for a start anew, and the launcher starts
  // the next one.
  void startAnew(const AppMain::Launcher& launcher) {
    if (app) {
      platform::Application::shared()->setDelegate(nullptr);
      app.reset();
      ui.run(1);
    }
    app = launcher(services());
    ui.run(1);
  }

  void setOnHotspot() {
    wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Living Room", "fa:8f:ca:00:12:ab"});
  }

  std::shared_ptr<ViewController> root() const {
    return AppScreen::controllerOf(app->window()->rootViewController());
  }
  std::shared_ptr<VELPanelViewController> panel() const {
    return std::dynamic_pointer_cast<VELPanelViewController>(root());
  }
  // The screen on top: inside the panel and its navigation controller where there are some.
  std::shared_ptr<ViewController> topScreen() const {
    auto shown = panel() ? panel()->mainViewController() : root();
    if (const auto navigation = std::dynamic_pointer_cast<VELUINavigationController>(shown))
      return navigation->topController();
    return shown;
  }
  template <class Screen>
  std::shared_ptr<Screen> shownScreen() const {
    return std::dynamic_pointer_cast<Screen>(topScreen());
  }

  // The first view of the class in the tree under the view.
  template <class View>
  static std::shared_ptr<View> findView(const std::shared_ptr<platform::View>& root) {
    if (auto found = std::dynamic_pointer_cast<View>(root)) return found;
    for (const auto& subview : root->subviews())
      if (auto found = findView<View>(subview)) return found;
    return nullptr;
  }

  // The visible windows other than the app's own: alerts and sheets.
  static std::vector<std::shared_ptr<platform::Window>> windowsOverTheApp() {
    std::vector<std::shared_ptr<platform::Window>> over;
    for (const auto& window : platform::Application::shared()->windows())
      if (window->windowLevel() > platform::Window::kLevelNormal) over.push_back(window);
    return over;
  }

  void tap(const std::string& identifier) {
    const auto view = driver.findByIdentifier(identifier);
    ASSERT_NE(view, nullptr) << identifier << "\n" << driver.dumpViewTree();
    driver.tap(*view);
    ui.run(1);
  }

  // The side panel's rows, top down.
  std::vector<std::shared_ptr<platform::View>> sidePanelRows() {
    auto rows = driver.findAllByClass("VELSideViewItemCell");
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a->frame().origin.y < b->frame().origin.y;
    });
    return rows;
  }
  // The rows the open side panel marks.
  std::vector<std::size_t> markedRows() {
    const auto rows = sidePanelRows();
    std::vector<std::size_t> marked;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      const auto cell = std::dynamic_pointer_cast<platform::CollectionViewCell>(rows[row]);
      if (cell && cell->isSelected()) marked.push_back(row);
    }
    return marked;
  }

  // A link's screen shows alone: a side panel left open on the device list closes, and a page the
  // panel presented (as the sign-in presents its page, a form sheet on a tablet) goes, also while
  // it still slides in; the app's window then shows the panel and goes on working.
  void expectALinksScreenToShowAlone() {
    defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
    defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
    launch();
    enum class Over { kOpenPanel, kPage, kPageSlidingIn };
    for (const auto over : {Over::kOpenPanel, Over::kPage, Over::kPageSlidingIn}) {
      SCOPED_TRACE(over == Over::kOpenPanel ? "the side panel open"
                   : over == Over::kPage    ? "a page presented"
                                            : "a page sliding in");
      app->transitionToAppState(AppDelegate::kAppStateDeviceList);
      ui.run(1);
      ASSERT_NE(panel(), nullptr);
      if (over == Over::kOpenPanel) {
        panel()->setPanelHidden(false, true);
      } else {
        auto page = VELUINavigationController::create(std::make_shared<ViewController>());
        page->setModalPresentationStyle(platform::ModalPresentationStyle::FormSheet);
        panel()->presentViewController(page, true);
      }
      ui.run(over == Over::kPageSlidingIn ? 0.1 : 1);
      ASSERT_TRUE(over == Over::kOpenPanel ? !panel()->isPanelHidden()
                                           : panel()->presentedViewController() != nullptr);

      app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                              std::nullopt);
      ui.run(1);
      EXPECT_NE(shownScreen<HalcrestContentViewController>(), nullptr);
      EXPECT_NE(panel()->view()->window(), nullptr);
      EXPECT_TRUE(panel()->isPanelHidden());
      EXPECT_EQ(panel()->presentedViewController(), nullptr);
      EXPECT_TRUE(windowsOverTheApp().empty());
      // The panel opens over the link's screen alone.
      panel()->setPanelHidden(false, true);
      ui.run(1);
      EXPECT_FALSE(panel()->isPanelHidden());
      panel()->setPanelHidden(true, false);
      ui.run(1);
      // And the app goes on in the same window.
      app->transitionToAppState(AppDelegate::kAppStateDeviceList);
      ui.run(1);
      EXPECT_EQ(app->appState(), AppDelegate::kAppStateDeviceList);
      EXPECT_NE(panel()->mainViewController()->view()->window(), nullptr);
    }
  }

  // A link the app takes just after a page was chosen in the side panel, while the panel closes
  // and before that page shows (or just after it began to show), wins: its screen stays, with the
  // way back to the calling app, and the panel marks the idle-screen row, not the page's.
  void expectALinkJustAfterAChosenPageToWin() {
    defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
    defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
    launch();
    constexpr std::size_t kDevicesRow = 0, kLearnRow = 1, kIdleScreenRow = 2, kSettingsRow = 4;
    const auto openPanel = [&] {
      panel()->setPanelHidden(false, false);
      ui.run(1);
    };
    for (const auto row : {kDevicesRow, kLearnRow, kSettingsRow}) {
      for (const double after : {0.05, 0.15, 0.25}) {
        SCOPED_TRACE(platform::format("row %d, the link %@ s after the tap", row, after));
        openPanel();
        const auto rows = sidePanelRows();
        ASSERT_EQ(rows.size(), 5u) << driver.dumpViewTree();
        driver.tap(*rows[row]);
        ui.run(after);
        app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                                std::nullopt);
        ui.run(2);
        EXPECT_EQ(app->appState(), AppDelegate::kAppStateIdleScreenHome);
        const auto home = shownScreen<HalcrestContentViewController>();
        ASSERT_NE(home, nullptr) << driver.dumpViewTree();
        EXPECT_NE(findView<CallbackHeaderView>(home->view()), nullptr);
        EXPECT_NE(home->view()->window(), nullptr);
        openPanel();
        EXPECT_EQ(markedRows(), std::vector<std::size_t>{kIdleScreenRow});
        panel()->setPanelHidden(true, false);
        ui.run(1);
      }
    }
  }

  // With the link on a device's hotspot from the start, a link's screen leaves the app outside
  // the set-up, and no change of the link comes to start it: the help that asks to join the
  // hotspot, opened from the list, gives way to the set-up at once, as it does when the link
  // joins while it shows.
  void expectTheHelpOnAHotspotToGiveWayToTheSetUp() {
    defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
    defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
    setOnHotspot();
    launch("kestrelbox://x-callback-url/open?x-source=Notes");
    ASSERT_EQ(app->appState(), AppDelegate::kAppStateIdleScreenHome);
    app->transitionToAppState(AppDelegate::kAppStateDeviceList);
    ui.run(1);
    ASSERT_EQ(app->appState(), AppDelegate::kAppStateDeviceList);
    auto list = shownScreen<DeviceListTableViewController>();
    if (const auto split = std::dynamic_pointer_cast<DeviceListSplitViewController>(topScreen()))
      list = split->masterViewController();
    ASSERT_NE(list, nullptr);
    const auto addRow = list->tableView()->cellForRowAtIndexPath(
        platform::IndexPath::forRow(0, DeviceListTableViewController::kAddDeviceSection));
    ASSERT_NE(addRow, nullptr);
    driver.tap(*addRow);
    ui.run(1);
    EXPECT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
    EXPECT_NE(shownScreen<SetupDeviceIntroViewController>(), nullptr) << driver.dumpViewTree();
    EXPECT_FALSE(app->deviceManager()->isScanning());
  }

  kbtest::UiTestEnvironment ui;
  platform::UiDriver driver;
  kbtest::ScopedFakeWebViewEngines webViews;
  std::shared_ptr<platform::UserDefaults> previousDefaults;
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  std::shared_ptr<LoopbackScreenFactory> factory = std::make_shared<LoopbackScreenFactory>();
  SSDPSearchEndpoint searchEndpoint{"239.255.255.77", 9, "127.0.0.1"};
  std::shared_ptr<AppDelegate> app;
};

TEST_F(AppRoadTest, FirstLaunchShowsTheTermsEvenOnAHotspotAndAcceptingLeadsToTheStartScreen) {
  setOnHotspot();
  launch();
  EXPECT_EQ(platform::Application::shared()->delegate(), app);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateTermsOfService);
  ASSERT_NE(shownScreen<TermsOfServiceViewController>(), nullptr);
  EXPECT_EQ(panel(), nullptr);

  // The buttons come with the terms page.
  auto& page = *webViews.engines().back();
  page.setContentSize({296, 800});
  page.finishLoad("Terms");
  ui.run(1);
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "10:20:30:40:50:60"});
  tap(TermsOfServiceView::kAcceptIdentifier);
  EXPECT_TRUE(defaults->boolForKey(AppDelegate::kAgreedToTermsOfServiceKey));
  // The terms were shown in this process, so the one-time welcome waits for the next launch.
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateStartup);
  EXPECT_NE(shownScreen<StartupViewController>(), nullptr);
  ASSERT_NE(panel(), nullptr);
  EXPECT_EQ(app->appUser(),
            std::dynamic_pointer_cast<AppNavigationPanel>(app->window()->rootViewController())
                ->appUser());
}

TEST_F(AppRoadTest, ALaterLaunchWithTheTermsAcceptedShowsTheWelcomeAlone) {
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  launch();
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateStartup);
  EXPECT_NE(std::dynamic_pointer_cast<HalcrestWelcomeViewController>(root()), nullptr);
}

TEST_F(AppRoadTest, OnASetUpHotspotTheIntroScreenShowsWithTheSession) {
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  setOnHotspot();
  launch();
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
  EXPECT_NE(app->setupSession(), nullptr);
  EXPECT_NE(shownScreen<SetupDeviceIntroViewController>(), nullptr);
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(AppRoadTest, TheSidePanelAndItsUserStayFromTheStartScreenToTheSettings) {
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  launch();
  ASSERT_NE(shownScreen<StartupViewController>(), nullptr);
  const auto sidePanel = panel();
  ASSERT_NE(sidePanel, nullptr);
  const auto user = app->appUser();
  ASSERT_NE(user, nullptr);

  // A row of the panel moves the app once the panel has closed.
  sidePanel->setPanelHidden(false, false);
  ui.run(1);
  const auto rows = sidePanelRows();
  ASSERT_EQ(rows.size(), 5u) << driver.dumpViewTree();
  driver.tap(*rows.front());
  ui.run(1);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateDeviceList);
  EXPECT_NE(shownScreen<DeviceListTableViewController>(), nullptr);
  EXPECT_TRUE(sidePanel->isPanelHidden());

  struct Case {
    AppDelegate::AppState state;
    std::function<bool(const std::shared_ptr<ViewController>&)> shows;
  };
  const auto webPageAt = [](std::string path) {
    return [path](const std::shared_ptr<ViewController>& screen) {
      const auto page = std::dynamic_pointer_cast<VELWebViewController>(screen);
      return page && page->request() && page->request()->url().path() == path;
    };
  };
  const std::vector<Case> cases{
      {AppDelegate::kAppStateIdleScreenHome,
       [](const auto& screen) {
         return std::dynamic_pointer_cast<HalcrestContentViewController>(screen) != nullptr;
       }},
      {AppDelegate::kAppStateLearn, webPageAt("/learn")},
      {AppDelegate::kAppStateApps, webPageAt("/apps")},
      {AppDelegate::kAppStateSettings, [](const auto& screen) {
         return std::dynamic_pointer_cast<AppSettingsViewController>(screen) != nullptr;
       }}};
  for (const auto& [state, shows] : cases) {
    SCOPED_TRACE(state);
    app->transitionToAppState(state);
    ui.run(1);
    EXPECT_TRUE(shows(topScreen()));
    EXPECT_EQ(panel(), sidePanel);
    EXPECT_EQ(app->appUser(), user);
    // Each of these screens has the button that opens the panel.
    tap(SidePanelBarButtonItem::kIdentifier);
    EXPECT_FALSE(sidePanel->isPanelHidden());
    sidePanel->setPanelHidden(true, false);
    ui.run(1);
  }
}

TEST_F(AppRoadTest, TheApplicationsLifeReachesTheApp) {
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  launch();
  ASSERT_TRUE(app->deviceManager()->isScanning());
  driver.enterBackground();
  ui.run(1);
  EXPECT_FALSE(app->deviceManager()->isScanning());
  // Back on a set-up hotspot the app starts a set-up.
  setOnHotspot();
  driver.enterForeground();
  ui.run(1);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
  EXPECT_NE(shownScreen<SetupDeviceIntroViewController>(), nullptr);
}

TEST_F(AppRoadTest, ALaunchURLLeadsToTheIdleScreenHomeEvenBeforeTheTerms) {
  launch("kestrelbox://home?x-source=Halcrest%20Photos&x-success=halcrestphotos://");
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateIdleScreenHome);
  const auto home = shownScreen<HalcrestContentViewController>();
  ASSERT_NE(home, nullptr);
  EXPECT_NE(panel(), nullptr);
  // An x-callback call: the home offers the way back.
  EXPECT_NE(findView<CallbackHeaderView>(home->view()), nullptr);

  // Any other URL opens a new home, without that header.
  app->applicationOpenURL("kestrelbox://home", std::nullopt, std::nullopt);
  ui.run(1);
  const auto plainHome = shownScreen<HalcrestContentViewController>();
  ASSERT_NE(plainHome, nullptr);
  EXPECT_NE(plainHome, home);
  EXPECT_EQ(findView<CallbackHeaderView>(plainHome->view()), nullptr);
}

// The window's menu starts the app anew on another device or size: the URL the program was
// started with opened in its first start only. A link that waited for a set-up and opens in the
// app started anew at the set-up's end opens alone.
TEST_F(AppRoadTest, TheStartsLaunchURLOpensInTheFirstLaunchOnly) {
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  constexpr const char* kStartURL = "kestrelbox://x-callback-url/open?x-source=Notes";
  constexpr const char* kWaitingLink = "kestrelbox://x-callback-url/open?x-source=Photos";
  const auto launcher = AppMain::launcher({kStartURL, std::nullopt, std::nullopt});
  startAnew(launcher);
  ASSERT_EQ(app->appState(), AppDelegate::kAppStateIdleScreenHome);
  EXPECT_EQ(factory->homes, std::vector<std::string>{kStartURL});
  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
  ui.run(1);

  startAnew(launcher);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateStartup);
  EXPECT_NE(shownScreen<StartupViewController>(), nullptr);
  EXPECT_EQ(factory->homes, std::vector<std::string>{kStartURL});

  // As the set-up's end opens the link that waited, in the app it started anew.
  startAnew(launcher);
  app->applicationOpenURL(kWaitingLink, std::nullopt, std::nullopt);
  ui.run(1);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateIdleScreenHome);
  EXPECT_EQ(factory->homes, (std::vector<std::string>{kStartURL, kWaitingLink}));
}

TEST_F(AppRoadTest, ALinksScreenShowsAloneOverWhatThePanelHadOpen) {
  expectALinksScreenToShowAlone();
}

// However the app came to a screen inside the panel, from a row, a link or elsewhere, the panel
// marks that screen's row, and none on the start screen, which has none.
TEST_F(AppRoadTest, TheSidePanelMarksTheScreenItShows) {
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  launch();
  const auto openPanel = [&] {
    panel()->setPanelHidden(false, false);
    ui.run(1);
  };
  openPanel();
  EXPECT_TRUE(markedRows().empty());
  constexpr std::size_t kLearnRow = 1, kIdleScreenRow = 2, kSettingsRow = 4, kDevicesRow = 0;
  for (const auto row : {kLearnRow, kSettingsRow}) {
    SCOPED_TRACE(row);
    const auto rows = sidePanelRows();
    ASSERT_EQ(rows.size(), 5u) << driver.dumpViewTree();
    driver.tap(*rows[row]);
    ui.run(1);
    openPanel();
    EXPECT_EQ(markedRows(), std::vector<std::size_t>{row});
    panel()->setPanelHidden(true, false);
    ui.run(1);

    app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                            std::nullopt);
    ui.run(1);
    ASSERT_NE(shownScreen<HalcrestContentViewController>(), nullptr);
    openPanel();
    EXPECT_EQ(markedRows(), std::vector<std::size_t>{kIdleScreenRow});
  }
  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
  ui.run(1);
  EXPECT_EQ(markedRows(), std::vector<std::size_t>{kDevicesRow});
  app->transitionToAppState(AppDelegate::kAppStateStartup);
  ui.run(1);
  EXPECT_TRUE(markedRows().empty());
}

TEST_F(AppRoadTest, ALinkJustAfterAPageWasChosenInThePanelWins) {
  expectALinkJustAfterAChosenPageToWin();
}

// A press on the link screen's sign-in, held back by the cards' scroll view, when another link
// replaces that screen 0.03 s later: its lift does nothing, neither on the screen that went nor
// on the new one.
TEST_F(AppRoadTest, APressOnAScreenALinkReplacedDoesNothingOnItsLift) {
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  launch("kestrelbox://x-callback-url/open?x-source=Notes");
  // Still held back by the content's delay, and taken by the button already.
  for (const double pressed : {0.03, 0.3}) {
    SCOPED_TRACE(platform::format("the link %@ s into the press", pressed));
    const auto first = shownScreen<HalcrestContentViewController>();
    ASSERT_NE(first, nullptr);
    const auto signIn = driver.findByText("Sign in");
    ASSERT_NE(signIn, nullptr) << driver.dumpViewTree();
    const auto window = signIn->window();
    const platform::Rect bounds = signIn->bounds();
    const auto at = signIn->convertPointToView({bounds.midX(), bounds.midY()}, window.get());

    window->sendTouch(1, platform::TouchPhase::Began, at);
    ui.run(pressed);
    app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Photos", std::nullopt,
                            std::nullopt);
    ui.run(0.05);
    window->sendTouch(1, platform::TouchPhase::Ended, at);
    ui.run(2);

    const auto home = shownScreen<HalcrestContentViewController>();
    ASSERT_NE(home, nullptr) << driver.dumpViewTree();
    EXPECT_NE(home, first);
    EXPECT_NE(findView<CallbackHeaderView>(home->view()), nullptr);
    EXPECT_EQ(panel()->presentedViewController(), nullptr) << "no sign-in began";
    EXPECT_TRUE(webViews.engines().empty());
    EXPECT_TRUE(windowsOverTheApp().empty());
  }
}

TEST_F(AppRoadTest, TheHelpOpenedOnAHotspotGivesWayToTheSetUp) {
  expectTheHelpOnAHotspotToGiveWayToTheSetUp();
}

// A device inside a network namespace of the test's own, where the app searches on loopback:
// however the app reaches the device list, the list finds the device once it answers.
class AppRoadDeviceTest : public AppRoadTest {
 protected:
  using AppRoadTest::AppRoadTest;
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ns = std::make_unique<kbtest::ScopedNetworkNamespace>(
        platform::format("kb-approad-%d", ::getpid()));
    ASSERT_TRUE(ns->entered());
    ASSERT_TRUE(ns->run("ip -n %@ link set lo up"));
    device = std::make_unique<kbtest::FakeDialDevice>("road-device", "Living Room");
    searchEndpoint = {"239.255.255.250", 1900, "127.0.0.1"};
    defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  }
  void TearDown() override {
    // The app's sockets close in the namespace before it goes.
    if (app) app->deviceManager()->stopScan();
    device.reset();
  }

  void deviceAnswers() { device->startAnswering("239.255.255.250", 1900, "127.0.0.1"); }

  // Moves the manual clock on, so that the scan searches again, while the device answers and
  // serves its info on its own threads, until done holds; false when it never did.
  bool runUntilTheAppHas(const std::function<bool()>& done) {
    for (double elapsed = 0; elapsed < 60; elapsed += 0.5) {
      if (platform::RunLoop::main().runUntil(done, 0.25, 0.01)) return true;
      ui.run(0.5);
    }
    return done();
  }

  bool deviceListShowsTheDevice() {
    return runUntilTheAppHas([&] {
      const auto list = shownScreen<DeviceListTableViewController>();
      return list && list->devices().size() == 1 &&
             list->devices().front()->deviceID() == "road-device";
    });
  }

  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns;
  std::unique_ptr<kbtest::FakeDialDevice> device;
};

TEST_F(AppRoadDeviceTest, TheStartUpScreenListsADeviceThatAnswers) {
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  launch();
  // Silent until the start-up screen is seen: an answer takes the app on to the list at once.
  ASSERT_NE(shownScreen<StartupViewController>(), nullptr);
  deviceAnswers();
  EXPECT_TRUE(deviceListShowsTheDevice());
}

TEST_F(AppRoadDeviceTest, TheWelcomePagesNotNowListsADeviceThatAnswers) {
  deviceAnswers();
  launch();
  const auto welcome = std::dynamic_pointer_cast<HalcrestWelcomeViewController>(root());
  ASSERT_NE(welcome, nullptr);
  driver.tap(*welcome->welcomeView()->cancelButton());
  ui.run(1);
  ASSERT_NE(shownScreen<DeviceListTableViewController>(), nullptr);
  EXPECT_TRUE(deviceListShowsTheDevice());
}

// The computer joins a device's hotspot while the list shows the device: the set-up that begins
// finds the device at its end as it is then (here renamed, as the set-up renames it), not as the
// list knew it before.
TEST_F(AppRoadDeviceTest, TheSetUpFindsTheDeviceAnewWhenTheLinkJoinedAHotspotFromTheList) {
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  deviceAnswers();
  launch();
  ASSERT_TRUE(deviceListShowsTheDevice());

  device = std::make_unique<kbtest::FakeDialDevice>("road-device", "Attic Room");
  deviceAnswers();
  setOnHotspot();
  ui.run(platform::WifiNetworkMonitor::kDefaultInterval + 1);
  ASSERT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);

  // The set-up's last step looks for the device by its id.
  const auto sought = std::make_shared<SetupPlixDevice>("192.168.255.249");
  sought->setDeviceID("road-device");
  const auto search = ScanForDeviceAsyncOperation::create(sought, 60, app->deviceManager());
  search->start();
  ASSERT_TRUE(runUntilTheAppHas([&] { return search->foundDevice() != nullptr; }));
  EXPECT_EQ(search->foundDevice()->friendlyName(), "Attic Room");
}

// The simulated device answers beside the app, which shows the device list; the device's
// settings are opened and changed as a user does.
class AppRoadSimulatedDeviceTest : public AppRoadDeviceTest {
 protected:
  using AppRoadDeviceTest::AppRoadDeviceTest;
  void SetUp() override {
    AppRoadDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    simulated = kbtest::SimulatedDevice::create({});
    std::optional<platform::Error> error;
    ASSERT_TRUE(simulated->start(&error)) << (error ? error->description() : "");
    defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
    launch();
    app->transitionToAppState(AppDelegate::kAppStateDeviceList);
    ui.run(1);
  }
  void TearDown() override {
    AppRoadDeviceTest::TearDown();
    simulated.reset();
  }

  static std::string nameInList(DeviceListTableViewController& list) {
    const auto cell = std::dynamic_pointer_cast<DeviceListTableViewDeviceCell>(
        list.tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
    return cell ? cell->nameLabel()->text() : "?";
  }
  static std::string nameInSettings(SettingsDeviceViewController& settings) {
    const auto cell = settings.tableView()->cellForRowAtIndexPath(
        platform::IndexPath::forRow(SettingsDeviceViewController::kRowName, 0));
    return cell ? cell->detailTextLabel()->text() : "?";
  }
  void tapFirstRow(platform::TableView& table) {
    driver.tap(*table.cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
    ui.run(1);
  }

  // The device list again, wherever the app is.
  void showTheDeviceList() {
    if (app->appState() == AppDelegate::kAppStateDeviceList) return;
    app->transitionToAppState(AppDelegate::kAppStateDeviceList);
    ui.run(1);
  }

  // From the list, once it shows the simulated device alone, to that device's settings.
  void openTheDevicesSettings(std::shared_ptr<DeviceListTableViewController>& list,
                              std::shared_ptr<SettingsDeviceViewController>& settings) {
    list = shownScreen<DeviceListTableViewController>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(runUntilTheAppHas([&] { return list->devices().size() == 1; }));
    tapFirstRow(*list->tableView());
    settings = shownScreen<SettingsDeviceViewController>();
    ASSERT_NE(settings, nullptr);
  }

  // The reboot's question, alone over the app.
  void expectTheRebootQuestionAlone(std::shared_ptr<VELAlertView>& question) {
    const auto stack = VELModalWindowController::sharedController().modalViewStack();
    ASSERT_EQ(stack.size(), 1u);
    question = std::dynamic_pointer_cast<VELAlertView>(stack.front());
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->title(), "Reboot the device?");
  }

  // From the device's settings to its name screen; the app is minimised and restored there,
  // and the new name saved once the search begun at the restore has found the device again.
  void renameAfterARestore(SettingsDeviceViewController& settings, const std::string& name) {
    tapFirstRow(*settings.tableView());
    const auto navigation = vel_navigationController(settings);
    const auto screen =
        std::dynamic_pointer_cast<SettingsDeviceNameViewController>(navigation->topController());
    ASSERT_NE(screen, nullptr);
    driver.enterBackground();
    ui.run(1);
    driver.enterForeground();
    ui.run(1);
    ASSERT_TRUE(runUntilTheAppHas([&] { return !app->deviceManager()->setupDevices().empty(); }));
    screen->deviceNameView()->nameField()->setText(name);
    screen->didTapSave();
    ASSERT_TRUE(runUntilTheAppHas([&] {
      return navigation->topController().get() == &settings &&
             !navigation->presentedViewController();
    }));
    ASSERT_EQ(simulated->name(), name);
  }

  std::shared_ptr<kbtest::SimulatedDevice> simulated;
};

TEST_F(AppRoadSimulatedDeviceTest, ARenameAfterARestoreReachesTheListAndTheDeviceOpenedAgain) {
  std::shared_ptr<DeviceListTableViewController> list;
  std::shared_ptr<SettingsDeviceViewController> settings;
  ASSERT_NO_FATAL_FAILURE(openTheDevicesSettings(list, settings));

  ASSERT_NO_FATAL_FAILURE(renameAfterARestore(*settings, "Attic Six"));
  EXPECT_EQ(settings->title.get(), "Attic Six");
  EXPECT_EQ(nameInSettings(*settings), "Attic Six");

  vel_navigationController(*settings)->popViewController(false);
  ui.run(1);
  ASSERT_EQ(topScreen(), list);
  EXPECT_EQ(nameInList(*list), "Attic Six");
  tapFirstRow(*list->tableView());
  const auto again = shownScreen<SettingsDeviceViewController>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->title.get(), "Attic Six");
  EXPECT_EQ(nameInSettings(*again), "Attic Six");
}

// The reboot's question over the device's general settings goes with them when a launch URL
// replaces them: no alert is left whose button would do nothing, and the device is not rebooted.
TEST_F(AppRoadSimulatedDeviceTest, ALaunchURLTakesTheRebootQuestionOfTheSettingsItReplaces) {
  std::shared_ptr<DeviceListTableViewController> list;
  std::shared_ptr<SettingsDeviceViewController> settings;
  ASSERT_NO_FATAL_FAILURE(openTheDevicesSettings(list, settings));
  vel_navigationController(*settings)->pushViewController(
      SettingsGeneralViewController::create(list->devices().front()), false);
  ui.run(1);
  const auto general = shownScreen<SettingsGeneralViewController>();
  ASSERT_NE(general, nullptr);
  general->settingsGeneralView()->rebootButton()->sendActionsForControlEvents(
      platform::ControlEventTouchUpInside);
  ui.run(1);
  std::shared_ptr<VELAlertView> question;
  ASSERT_NO_FATAL_FAILURE(expectTheRebootQuestionAlone(question));

  app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                          std::nullopt);
  ui.run(1);
  EXPECT_NE(shownScreen<HalcrestContentViewController>(), nullptr);
  EXPECT_TRUE(VELModalWindowController::sharedController().modalViewStack().empty());
  EXPECT_EQ(question->superview(), nullptr);
  EXPECT_TRUE(windowsOverTheApp().empty());
  ui.run(kbtest::SimulatedDevice::kRebootDelay + 1);
  EXPECT_EQ(simulated->reboots(), 0);
}

// A device setting's screen puts up its loading cover when it has appeared, and the device takes
// seconds to answer. Whenever the screen goes meanwhile (a link replaces it, Back, another page
// from the side panel: before its slide ends, before its cover is up or with the cover up), its
// cover goes with it, none comes when the answer arrives, and nothing stays over the app.
TEST_F(AppRoadSimulatedDeviceTest, ADeviceSettingsLoadingCoverGoesWithItsScreen) {
  enum class Leave { kLink, kBack, kOtherPage };
  const auto leave = [&](Leave how, SettingsDeviceViewController& settings) {
    switch (how) {
      case Leave::kLink:
        app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                                std::nullopt);
        return;
      case Leave::kBack:
        vel_navigationController(settings)->popToViewController(settings.shared_from_this(), true);
        return;
      case Leave::kOtherPage:
        app->transitionToAppState(AppDelegate::kAppStateSettings);
        return;
    }
  };
  simulated->setSlowAnswerDelay(3);
  for (const auto row :
       {SettingsDeviceViewController::kRowTimeZone, SettingsDeviceViewController::kRowLocale}) {
    for (const auto how : {Leave::kLink, Leave::kBack, Leave::kOtherPage}) {
      for (const double after : {0.1, 0.3, 0.5, 1.0, 2.5}) {
        SCOPED_TRACE(platform::format("row %d, leaving (%d) %@ s after the tap", row,
                                      static_cast<int>(how), after));
        showTheDeviceList();
        simulated->clear(kbtest::SimulatedDevice::Fault::kSlowAnswers);
        std::shared_ptr<DeviceListTableViewController> list;
        std::shared_ptr<SettingsDeviceViewController> settings;
        settings = shownScreen<SettingsDeviceViewController>();
        if (!settings) {
          ASSERT_NO_FATAL_FAILURE(openTheDevicesSettings(list, settings));
        }
        simulated->inject(kbtest::SimulatedDevice::Fault::kSlowAnswers);
        driver.tap(
            *settings->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0)));
        // Not held here: a screen that has gone from the app goes, with its request.
        const std::weak_ptr<ViewController> weakScreen =
            vel_navigationController(*settings)->topController();
        const auto fetching = [&] {
          const auto screen = weakScreen.lock();
          if (const auto zones = std::dynamic_pointer_cast<TimeZoneTableViewController>(screen))
            return zones->isLoadingTimeZones();
          const auto locales = std::dynamic_pointer_cast<SettingsLocaleViewController>(screen);
          return locales && locales->isFetching();
        };
        ASSERT_TRUE(fetching()) << driver.dumpViewTree();
        ui.run(after);
        leave(how, *settings);
        ui.run(1);
        ASSERT_TRUE(runUntilTheAppHas([&] { return !fetching(); }));
        ui.run(1);
        ASSERT_EQ(root()->presentedViewController(), nullptr) << driver.dumpViewTree();
        EXPECT_TRUE(windowsOverTheApp().empty());
        for (const auto& window : platform::Application::shared()->windows())
          EXPECT_EQ(findView<LoadingView>(window), nullptr) << driver.dumpViewTree();
      }
    }
  }
}

// A change that the device takes once the user has left its screen, for a link or another page
// of the side panel, reaches the app all the same: the list and the device's settings show it,
// its picker marks it, and nothing shows over the app when the answer comes. Settings opened
// again before the answer show it once it comes.
class AppRoadDeviceChangeTest : public AppRoadSimulatedDeviceTest {
 protected:
  enum class Leave { kLink, kOtherPage, kOtherPageAndBack };

  // Each change, made on the phone with the device answering slowly, and left as given.
  void expectWhatTheDeviceTookToReachTheApp(Leave how) {
    using Settings = SettingsDeviceViewController;
    const auto record = [&] { return app->deviceManager()->setupDevices().front(); };
    const auto detail = [](Settings& settings, std::int32_t row) {
      const auto cell =
          settings.tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0));
      return cell ? cell->detailTextLabel()->text() : "?";
    };
    // The table of the picker on top of the settings.
    const auto pickerTable = [&](Settings& settings) -> std::shared_ptr<platform::TableView> {
      const auto top = vel_navigationController(settings)->topController();
      if (const auto zones = std::dynamic_pointer_cast<SetupListViewController>(top))
        return zones->tableView();
      if (const auto locales = std::dynamic_pointer_cast<PlainTableViewController>(top))
        return locales->tableView();
      return nullptr;
    };
    // The row that the picker on top marks, -1 for none.
    const auto markedRowOnTop = [&](Settings& settings) {
      const auto table = pickerTable(settings);
      if (!table) return -2;
      for (std::int32_t row = 0; row < table->numberOfRowsInSection(0); ++row) {
        const auto cell = table->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0));
        if (cell && cell->accessoryView()) return row;
      }
      return -1;
    };
    const auto choose = [&](Settings& settings, std::int32_t row) {
      const auto table = pickerTable(settings);
      ASSERT_NE(table, nullptr);
      driver.tap(*table->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0)));
    };
    const auto openRow = [&](Settings& settings, std::int32_t row) {
      driver.tap(*settings.tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0)));
      ui.run(1);
      return vel_navigationController(settings)->topController();
    };
    // A picker opened from the settings, once its list has come, and the row it does not mark.
    const auto openPicker = [&](Settings& settings, std::int32_t row) {
      const std::weak_ptr<ViewController> picker = openRow(settings, row);
      EXPECT_TRUE(runUntilTheAppHas([&] {
        const auto zones = std::dynamic_pointer_cast<TimeZoneTableViewController>(picker.lock());
        const auto locales = std::dynamic_pointer_cast<SettingsLocaleViewController>(picker.lock());
        return (zones && zones->timeZones()) || (locales && locales->locales());
      }));
      ui.run(1);
      return markedRowOnTop(settings) == 0 ? 1 : 0;
    };
    struct Change {
      const char* name;
      // Makes the change from the settings, the device answering slowly; answers how the settings
      // and the pickers show that the app knows what the device took.
      std::function<std::function<void(Settings&)>(Settings&)> make;
    };
    int round = 0;
    const Change changes[] = {
        {"the name",
         [&](Settings& settings) -> std::function<void(Settings&)> {
           const auto screen = std::dynamic_pointer_cast<SettingsDeviceNameViewController>(
               openRow(settings, Settings::kRowName));
           const auto name = platform::format("Attic Room %d", ++round);
           EXPECT_NE(screen, nullptr);
           if (!screen) return [](Settings&) {};
           screen->deviceNameView()->nameField()->setText(name);
           simulated->inject(kbtest::SimulatedDevice::Fault::kSlowAnswers);
           screen->didTapSave();
           return [&, name](Settings& shown) {
             EXPECT_EQ(simulated->name(), name);
             EXPECT_EQ(shown.title.get(), name);
             EXPECT_EQ(detail(shown, Settings::kRowName), name);
           };
         }},
        {"the time zone",
         [&](Settings& settings) -> std::function<void(Settings&)> {
           const auto row = openPicker(settings, Settings::kRowTimeZone);
           simulated->inject(kbtest::SimulatedDevice::Fault::kSlowAnswers);
           choose(settings, row);
           return [&, row](Settings& shown) {
             EXPECT_EQ(simulated->timeZone(), row == 0 ? "Europe/Berlin" : "America/New_York");
             EXPECT_EQ(detail(shown, Settings::kRowTimeZone), row == 0 ? "Berlin" : "New York");
             simulated->clear(kbtest::SimulatedDevice::Fault::kSlowAnswers);
             openPicker(shown, Settings::kRowTimeZone);
             EXPECT_EQ(markedRowOnTop(shown), row) << "the zone list marks what the device has";
           };
         }},
        {"the language",
         [&](Settings& settings) -> std::function<void(Settings&)> {
           const auto row = openPicker(settings, Settings::kRowLocale);
           const auto picker = std::dynamic_pointer_cast<SettingsLocaleViewController>(
               vel_navigationController(settings)->topController());
           const auto chosen = picker->locales()->at(row).identifier();
           simulated->inject(kbtest::SimulatedDevice::Fault::kSlowAnswers);
           choose(settings, row);
           return [&, row, chosen](Settings& shown) {
             EXPECT_EQ(simulated->locale(), chosen);
             ASSERT_TRUE(record()->locale());
             EXPECT_EQ(detail(shown, Settings::kRowLocale),
                       record()->locale()->displayNameInApplicationLocale().value_or("?"));
             simulated->clear(kbtest::SimulatedDevice::Fault::kSlowAnswers);
             openPicker(shown, Settings::kRowLocale);
             EXPECT_EQ(markedRowOnTop(shown), row) << "the language list marks what the device has";
           };
         }},
        {"the crash reports switch",
         [&](Settings& settings) -> std::function<void(Settings&)> {
           const auto rows = settings.tableView()->numberOfRowsInSection(0);
           const auto general = std::dynamic_pointer_cast<SettingsGeneralViewController>(
               openRow(settings, rows - 1));
           EXPECT_NE(general, nullptr);
           if (!general) return [](Settings&) {};
           const auto box = general->settingsGeneralView()->sendCrashReportsCheckboxView();
           const bool send = !box->checkbox()->checked();
           simulated->inject(kbtest::SimulatedDevice::Fault::kSlowAnswers);
           driver.tap(*box);
           return [&, send](Settings& shown) {
             ASSERT_TRUE(simulated->optIn());
             EXPECT_EQ(simulated->optIn()->value("crash", !send), send)
                 << simulated->optIn()->dump();
             const auto again = std::dynamic_pointer_cast<SettingsGeneralViewController>(
                 openRow(shown, shown.tableView()->numberOfRowsInSection(0) - 1));
             ASSERT_NE(again, nullptr);
             EXPECT_EQ(again->settingsGeneralView()
                           ->sendCrashReportsCheckboxView()
                           ->checkbox()
                           ->checked(),
                       send);
           };
         }},
    };
    simulated->setSlowAnswerDelay(6);
    for (const auto& change : changes) {
      SCOPED_TRACE(change.name);
      showTheDeviceList();
      simulated->clear(kbtest::SimulatedDevice::Fault::kSlowAnswers);
      std::shared_ptr<DeviceListTableViewController> list;
      std::shared_ptr<Settings> settings;
      ASSERT_NO_FATAL_FAILURE(openTheDevicesSettings(list, settings));
      const auto expectShown = change.make(*settings);
      ui.run(0.5);
      if (how == Leave::kLink)
        app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                                std::nullopt);
      else
        app->transitionToAppState(AppDelegate::kAppStateSettings);
      ui.run(1);
      // Not held here: the screens that left go, as in the app.
      settings.reset();
      list.reset();
      ASSERT_EQ(app->deviceSettingsChanges()->runningCount(), 1u) << "the device answered before";
      if (how == Leave::kOtherPageAndBack) {
        showTheDeviceList();
        ASSERT_NO_FATAL_FAILURE(openTheDevicesSettings(list, settings));
        ASSERT_EQ(app->deviceSettingsChanges()->runningCount(), 1u);
      }
      ASSERT_TRUE(
          runUntilTheAppHas([&] { return app->deviceSettingsChanges()->runningCount() == 0; }));
      ui.run(1);
      EXPECT_EQ(root()->presentedViewController(), nullptr) << driver.dumpViewTree();
      EXPECT_TRUE(windowsOverTheApp().empty());
      if (how != Leave::kOtherPageAndBack) {
        EXPECT_NE(app->appState(), AppDelegate::kAppStateDeviceList) << "the app stays where it is";
        showTheDeviceList();
        ASSERT_NO_FATAL_FAILURE(openTheDevicesSettings(list, settings));
      }
      expectShown(*settings);
      vel_navigationController(*settings)->popToRootViewController(false);
      ui.run(1);
      EXPECT_EQ(nameInList(*list), simulated->name());
    }
  }
};

TEST_F(AppRoadDeviceChangeTest, WhatTheDeviceTookReachesTheAppAfterALinkReplacedItsScreen) {
  expectWhatTheDeviceTookToReachTheApp(Leave::kLink);
}

TEST_F(AppRoadDeviceChangeTest, WhatTheDeviceTookReachesTheAppAfterAnotherPageWasChosen) {
  expectWhatTheDeviceTookToReachTheApp(Leave::kOtherPage);
}

TEST_F(AppRoadDeviceChangeTest, WhatTheDeviceTookReachesSettingsOpenedAgainBeforeItsAnswer) {
  expectWhatTheDeviceTookToReachTheApp(Leave::kOtherPageAndBack);
}

class AppRoadSimulatedDeviceTabletTest : public AppRoadSimulatedDeviceTest {
 protected:
  AppRoadSimulatedDeviceTabletTest()
      : AppRoadSimulatedDeviceTest(platform::PlatformProfile::pad()) {}

  // The split view with the first device found chosen in its list, its settings beside it.
  void openTheFirstDevicesSettings(std::shared_ptr<DeviceListSplitViewController>& split,
                                   std::shared_ptr<DeviceListTableViewController>& list,
                                   std::shared_ptr<SettingsDeviceViewController>& settings) {
    ASSERT_NE(panel(), nullptr);
    split = std::dynamic_pointer_cast<DeviceListSplitViewController>(panel()->mainViewController());
    ASSERT_NE(split, nullptr);
    list = split->masterViewController();
    ASSERT_TRUE(runUntilTheAppHas([&] { return list->devices().size() == 1; }));
    tapFirstRow(*list->tableView());
    settings = split->detailViewController();
    ASSERT_NE(settings, nullptr);
  }
};

// The list and the settings beside it show one name, and the list marks the device shown.
TEST_F(AppRoadSimulatedDeviceTabletTest, ARenameAfterARestoreReachesTheListBesideTheSettings) {
  std::shared_ptr<DeviceListSplitViewController> split;
  std::shared_ptr<DeviceListTableViewController> list;
  std::shared_ptr<SettingsDeviceViewController> settings;
  ASSERT_NO_FATAL_FAILURE(openTheFirstDevicesSettings(split, list, settings));

  ASSERT_NO_FATAL_FAILURE(renameAfterARestore(*settings, "Attic Six"));
  EXPECT_EQ(nameInSettings(*settings), "Attic Six");
  EXPECT_EQ(nameInList(*list), "Attic Six");
  // The list still marks the device shown beside it, found again after the restore.
  EXPECT_EQ(split->selectedDevice(), list->devices().front());
  EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), platform::IndexPath::forRow(0, 0));
}

// On the tablet turned sideways: a new name the device takes once a link has replaced its screen
// reaches the list and the settings beside it when the user comes back.
TEST_F(AppRoadSimulatedDeviceTabletTest, ARenameTheDeviceTakesAfterALinkReachesTheListAndSettings) {
  platform::Application::shared()->rotate(platform::InterfaceOrientation::LandscapeLeft);
  ui.run(1);
  std::shared_ptr<DeviceListSplitViewController> split;
  std::shared_ptr<DeviceListTableViewController> list;
  std::shared_ptr<SettingsDeviceViewController> settings;
  ASSERT_NO_FATAL_FAILURE(openTheFirstDevicesSettings(split, list, settings));
  tapFirstRow(*settings->tableView());
  const auto screen = std::dynamic_pointer_cast<SettingsDeviceNameViewController>(
      split->detailViewNavigationController()->topController());
  ASSERT_NE(screen, nullptr);
  screen->deviceNameView()->nameField()->setText("Attic Room");
  simulated->setSlowAnswerDelay(6);
  simulated->inject(kbtest::SimulatedDevice::Fault::kSlowAnswers);
  screen->didTapSave();
  ui.run(0.5);
  app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                          std::nullopt);
  ui.run(1);
  ASSERT_EQ(app->deviceSettingsChanges()->runningCount(), 1u) << "the device answered before";
  split.reset();
  list.reset();
  settings.reset();
  ASSERT_TRUE(runUntilTheAppHas([&] { return app->deviceSettingsChanges()->runningCount() == 0; }));
  ui.run(1);
  EXPECT_EQ(simulated->name(), "Attic Room");
  EXPECT_NE(shownScreen<HalcrestContentViewController>(), nullptr) << "the user stays";
  EXPECT_TRUE(windowsOverTheApp().empty());

  simulated->clear(kbtest::SimulatedDevice::Fault::kSlowAnswers);
  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
  ui.run(1);
  ASSERT_NO_FATAL_FAILURE(openTheFirstDevicesSettings(split, list, settings));
  EXPECT_EQ(nameInList(*list), "Attic Room");
  EXPECT_EQ(nameInSettings(*settings), "Attic Room");
  EXPECT_EQ(settings->title.get(), "Attic Room");
}

// The device leaves the network while the question of a reboot shows over its general settings
// beside the list: the settings give way to the no-selection page, and the question goes with them
// as a cancel; no alert is left whose button would do nothing.
TEST_F(AppRoadSimulatedDeviceTabletTest, ADeviceThatLeavesTakesTheRebootQuestionOverItsSettings) {
  std::shared_ptr<DeviceListSplitViewController> split;
  std::shared_ptr<DeviceListTableViewController> list;
  std::shared_ptr<SettingsDeviceViewController> settings;
  ASSERT_NO_FATAL_FAILURE(openTheFirstDevicesSettings(split, list, settings));
  // The last row opens the general settings.
  auto& rows = *settings->tableView();
  driver.tap(*rows.cellForRowAtIndexPath(
      platform::IndexPath::forRow(rows.numberOfRowsInSection(0) - 1, 0)));
  ui.run(1);
  const auto general = std::dynamic_pointer_cast<SettingsGeneralViewController>(
      split->detailViewNavigationController()->topController());
  ASSERT_NE(general, nullptr);
  driver.tap(*general->settingsGeneralView()->rebootButton());
  ui.run(1);
  std::shared_ptr<VELAlertView> question;
  ASSERT_NO_FATAL_FAILURE(expectTheRebootQuestionAlone(question));

  simulated->stop();
  ASSERT_TRUE(runUntilTheAppHas(
      [&] { return split->state() == DeviceListSplitViewController::kStateNoSelection; }));
  ui.run(1);
  EXPECT_TRUE(list->devices().empty());
  EXPECT_TRUE(VELModalWindowController::sharedController().modalViewStack().empty());
  EXPECT_EQ(question->superview(), nullptr);
  EXPECT_TRUE(windowsOverTheApp().empty());
  EXPECT_EQ(general->loadingViewController(), nullptr) << "no reboot was asked for";
}

class AppRoadTabletTest : public AppRoadTest {
 protected:
  AppRoadTabletTest() : AppRoadTest(platform::PlatformProfile::pad()) {}
};

TEST_F(AppRoadTabletTest, TheDeviceListIsTheSplitViewRightInsideThePanel) {
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  launch();
  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
  ui.run(1);
  ASSERT_NE(panel(), nullptr);
  const auto split =
      std::dynamic_pointer_cast<DeviceListSplitViewController>(panel()->mainViewController());
  ASSERT_NE(split, nullptr);
  EXPECT_TRUE(split->masterViewController()->isViewLoaded());
}

TEST_F(AppRoadTabletTest, ALinksScreenShowsAloneOverWhatThePanelHadOpen) {
  expectALinksScreenToShowAlone();
}

TEST_F(AppRoadTabletTest, ALinkJustAfterAPageWasChosenInThePanelWins) {
  expectALinkJustAfterAChosenPageToWin();
}

TEST_F(AppRoadTabletTest, TheHelpOpenedOnAHotspotGivesWayToTheSetUp) {
  expectTheHelpOnAHotspotToGiveWayToTheSetUp();
}

}  // namespace
