// The whole app through its real screens: the app delegate with the app's screen factory, in a
// headless phone window, with the Wi-Fi, the device scanner, the idle-screen backend and the
// set-up device all on addresses nobody answers.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/Main/AppMain.h"
#include "App/Classes/Main/AppMainScreenFactory.h"
#include "App/Classes/Main/AppScreen.h"
#include "App/Classes/Main/SidePanelBarButtonItem.h"
#include "App/Classes/UI/AppSettingsViewController.h"
#include "App/Classes/UI/DeviceListTableViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/StartupViewController.h"
#include "App/Classes/UI/TermsOfServiceView.h"
#include "App/Classes/UI/TermsOfServiceViewController.h"
#include "idle-screen/UI/HalcrestContentViewController.h"
#include "idle-screen/UI/HalcrestWelcomeViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/security/Keychain.h"
#include "platform/security/MemoryKeychain.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Application.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/panels/VELPanelViewController.h"
#include "ui-toolkit/web-view/VELWebViewController.h"

namespace {

using platform::ViewController;

constexpr const char* kNobody = "http://127.0.0.1:9";

// The real screens; only the set-up session's device sits on a loopback address of its own
// where nothing answers.
struct LoopbackScreenFactory : AppMainScreenFactory {
  std::shared_ptr<AppSetupSession> makeSetupSession(SetupSession::Services services) override {
    services.deviceAddress = "127.83.0.1";
    services.routing = routing;
    return AppMainScreenFactory::makeSetupSession(std::move(services));
  }
  std::shared_ptr<platform::RoutingSource> routing;
};

class AppRoadTest : public ::testing::Test {
 protected:
  AppRoadTest() {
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

  void launch(std::optional<std::string> url = std::nullopt) {
    AppDelegate::LaunchOptions options;
    options.url = std::move(url);
    app = AppMain::launch(
        {factory,
         wifi,
         defaults,
         SetupDeviceScanner::create("Kestrelbox/1.0", {"239.255.255.77", 9, "127.0.0.1"}),
         {},
         &ui.center,
         platform::Url::parse(std::string(kNobody) + "/plix/kestrelbox/log"),
         routing},
        options);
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

  void tap(const std::string& identifier) {
    const auto view = driver.findByIdentifier(identifier);
    ASSERT_NE(view, nullptr) << identifier << "\n" << driver.dumpViewTree();
    driver.tap(*view);
    ui.run(1);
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
  std::shared_ptr<AppDelegate> app;
};

TEST_F(AppRoadTest,
       DISABLED_FirstLaunchShowsTheTermsEvenOnAHotspotAndAcceptingLeadsToTheStartScreen) {
  setOnHotspot();
  launch();
  EXPECT_EQ(platform::Application::shared()->delegate(), app);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateTermsOfService);
  ASSERT_NE(shownScreen<TermsOfServiceViewController>(), nullptr);
  EXPECT_EQ(panel(), nullptr);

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

}  // namespace
