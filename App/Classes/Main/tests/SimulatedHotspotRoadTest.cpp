// The set-up of a new device as a newcomer walks it on a computer without Wi-Fi: the app's real
// screens in a headless phone window, the Wi-Fi link standing for the simulated device's set-up
// hotspot through the environment, the kernel's routes and the real device scanner, and the
// device at its hotspot address on a veth pair of a network namespace of the test's own (the
// app does not search over loopback alone). The same road as scripts/simulated-device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/Main/AppMain.h"
#include "App/Classes/Main/AppScreen.h"
#include "App/Classes/Main/tests/MainTestSupport.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/DeviceListTableViewController.h"
#include "App/Classes/UI/SetupDeviceFinishViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceNameViewController.h"
#include "App/Classes/UI/SetupDeviceSelectCountryViewController.h"
#include "App/Classes/UI/SetupDeviceSelectNetworkViewController.h"
#include "App/Classes/UI/SetupDeviceVerifyCodeViewController.h"
#include "App/Classes/UI/SetupDeviceWiFiView.h"
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"
#include "App/Classes/UI/tests/CountryRowTap.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CaptiveNetwork.h"
#include "platform/net/SimulatedCaptiveNetwork.h"
#include "platform/security/Keychain.h"
#include "platform/security/MemoryKeychain.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/uidriver/UiDriver.h"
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

namespace {

using kbtest::SimulatedDevice;
using platform::RunLoop;

using maintest::kNobody;
// The address the device has on its own hotspot, and the computer's there.
constexpr const char* kDeviceAddress = "192.168.255.249";

// A namespace of the test's own, entered before anything opens a socket or starts a thread.
struct InOwnNetworkNamespace {
  InOwnNetworkNamespace() {
    if (::geteuid() != 0) return;
    ns = std::make_unique<kbtest::ScopedNetworkNamespace>(
        platform::format("kb-hotspot-%d", ::getpid()));
    entered = ns->entered() && ns->run("ip -n %@ link set lo up") &&
              ns->run("ip -n %@ link add kbsim-device type veth peer name kbsim-computer") &&
              ns->run("ip -n %@ addr add 192.168.255.249/24 dev kbsim-device") &&
              ns->run("ip -n %@ addr add 192.168.255.2/24 dev kbsim-computer") &&
              ns->run("ip -n %@ link set kbsim-device up") &&
              ns->run("ip -n %@ link set kbsim-computer up");
  }
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns;
  bool entered = false;
};

class SimulatedHotspotRoadTest : private InOwnNetworkNamespace, public ::testing::Test {
 protected:
  SimulatedHotspotRoadTest() {
    setenv(platform::SimulatedCaptiveNetwork::kEnvironmentVariable,
           "FA:8F:CA:00:12:AB,Kestrelbox Setup", 1);
    platform::CaptiveNetwork::setShared(nullptr);
    platform::Keychain::setShared(std::make_shared<platform::MemoryKeychain>());
    previousDefaults = platform::UserDefaults::standard();
    platform::UserDefaults::setStandard(defaults);
    defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
    platform::UrlLauncher::setShared(std::make_shared<kbtest::FakeUrlLauncher>());
    HalcrestManager::Dependencies idleScreen;
    idleScreen.backend.origins.fill(kNobody);
    idleScreen.scannerFactory = [] { return nullptr; };
    idleScreen.notificationCenter = &ui.center;
    AppMain::installIdleScreenManager(std::move(idleScreen));
  }

  ~SimulatedHotspotRoadTest() override {
    auto& modals = VELModalWindowController::sharedController();
    for (const auto& modalView : modals.modalViewStack()) modalView->dismissWithCancelAction(true);
    ui.run(1);
    platform::Application::shared()->setDelegate(nullptr);
    app.reset();
    ui.run(1);
    device.reset();
    HalcrestManager::setSharedInstance(nullptr);
    platform::UrlLauncher::setShared(nullptr);
    platform::UserDefaults::setStandard(previousDefaults);
    platform::Keychain::setShared(nullptr);
    unsetenv(platform::SimulatedCaptiveNetwork::kEnvironmentVariable);
    platform::CaptiveNetwork::setShared(nullptr);
  }

  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ASSERT_TRUE(entered);
    SimulatedDevice::Config config;
    config.address = kDeviceAddress;
    config.networks = {{.ssid = "Home", .bssid = "AA:BB:CC:00:00:01", .password = "open sesame"}};
    device = SimulatedDevice::create(config);
    std::optional<platform::Error> error;
    ASSERT_TRUE(device->start(&error)) << (error ? error->description() : "");
  }

  // Moves the manual clock on in half seconds while the device's server answers on its own
  // threads.
  bool drive(const std::function<bool()>& predicate, double simulatedSeconds = 120) {
    for (double elapsed = 0; elapsed < simulatedSeconds; elapsed += 0.5) {
      if (RunLoop::main().runUntil(predicate, 0.05, 0.01)) return true;
      ui.run(0.5);
    }
    return predicate();
  }

  // The screen on top of the set-up's navigation (inside the side panel where there is one), or
  // what the window shows.
  std::shared_ptr<platform::ViewController> topScreen() const {
    auto shown = AppScreen::controllerOf(app->window()->rootViewController());
    if (const auto panel = std::dynamic_pointer_cast<VELPanelViewController>(shown))
      shown = panel->mainViewController();
    if (const auto navigation = std::dynamic_pointer_cast<VELUINavigationController>(shown))
      return navigation->topController();
    return shown;
  }
  std::shared_ptr<platform::ViewController> topPresented() const {
    auto controller = AppScreen::controllerOf(app->window()->rootViewController());
    while (controller && controller->presentedViewController())
      controller = controller->presentedViewController();
    return controller;
  }
  template <class Screen>
  std::shared_ptr<Screen> top() const {
    return std::dynamic_pointer_cast<Screen>(topScreen());
  }
  template <class Screen>
  std::shared_ptr<Screen> awaitTop() {
    drive([&] { return top<Screen>() != nullptr; }, 30);
    ui.run(1);
    return top<Screen>();
  }

  void tap(const std::string& identifier) {
    const auto view = driver.findByIdentifier(identifier);
    ASSERT_NE(view, nullptr) << identifier << "\n" << driver.dumpViewTree();
    driver.tap(*view);
    ui.run(1);
  }
  void tapText(const std::string& text) {
    const auto view = driver.findByText(text);
    ASSERT_NE(view, nullptr) << text << "\n" << driver.dumpViewTree();
    driver.tap(*view);
    ui.run(1);
  }

  // From the launch on the device's hotspot to "Set up" pressed with the name "Den" and the Home
  // network's password.
  void walkToSetUp() {
    // The real Wi-Fi provider, routes and device scanner: none is handed in.
    AppDelegate::Services services;
    services.center = &ui.center;
    services.logServerURL = platform::Url::parse(std::string(kNobody) + "/log");
    app = AppMain::launch(std::move(services), {});
    ui.run(1);
    ASSERT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
    const auto intro = top<SetupDeviceIntroViewController>();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(drive([&] { return intro->hasLoadedDeviceInfo(); }));
    ui.run(1);
    tap(SetupDeviceIntroViewController::kNextButtonIdentifier);

    ASSERT_NE(top<SetupDeviceVerifyCodeViewController>(), nullptr);
    tap(SetupDeviceVerifyCodeViewController::kNextButtonIdentifier);

    const auto country = top<SetupDeviceSelectCountryViewController>();
    ASSERT_NE(country, nullptr);
    ASSERT_TRUE(setupscreenstest::tapCountryRow(*country, "US", driver, [&] { ui.run(1); }));

    // The device takes the country and scans for networks behind a loading page.
    ASSERT_NE(awaitTop<SetupDeviceNameViewController>(), nullptr);
    const auto nameField = driver.firstResponder();
    ASSERT_NE(nameField, nullptr);
    driver.deleteBackward(64);
    driver.typeText("Den");
    tap(SetupDeviceNameViewController::kNextButtonIdentifier);

    const auto form = awaitTop<SetupDeviceWiFiViewController>();
    ASSERT_NE(form, nullptr);
    tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
    const auto list = top<SetupDeviceSelectNetworkViewController>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(drive([&] { return !list->isLoading(); }));
    ui.run(1);
    tapText("Home");
    ASSERT_EQ(top<SetupDeviceWiFiViewController>(), form);
    ASSERT_TRUE(form->wifiView()->passwordField()->isFirstResponder());
    driver.typeText("open sesame");
    tap(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
  }

  // Walks to "Set up", hands the app a link while the device is that far, and checks that the
  // set-up ends as it does without one, and says so over the link's screen.
  void handALinkDuringTheProgressOnce(const std::function<bool()>& deviceIsThatFar) {
    walkToSetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(drive(deviceIsThatFar, 30));
    ASSERT_NE(std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented()), nullptr);
    app->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                            std::nullopt);
    ui.run(1);
    EXPECT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
    EXPECT_NE(std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented()), nullptr);

    ASSERT_TRUE(drive([&] { return app->appState() == AppDelegate::kAppStateIdleScreenHome; }));
    ui.run(2);
    EXPECT_EQ(device->connectedSsid(), "Home");
    EXPECT_EQ(device->name(), "Den");
    EXPECT_EQ(device->savedSsids(), std::vector<std::string>{"Home"});
    EXPECT_FALSE(app->hasHeldLaunchURL());
    const auto stack = VELModalWindowController::sharedController().modalViewStack();
    ASSERT_EQ(stack.size(), 1u);
    const auto told = std::dynamic_pointer_cast<VELAlertView>(stack.front());
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->title(), AppLocalizedFormat("SETUP_SUCCESSFUL_TITLE_FMT_1", "Den"));
  }

  kbtest::UiTestEnvironment ui{platform::PlatformProfile::phone()};
  platform::UiDriver driver;
  kbtest::ScopedFakeWebViewEngines webViews;
  std::shared_ptr<platform::UserDefaults> previousDefaults;
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<SimulatedDevice> device;
  std::shared_ptr<AppDelegate> app;
};

TEST_F(SimulatedHotspotRoadTest, FromTheIntroToTheEndScreenWithTheDeviceOnTheHomeNetwork) {
  walkToSetUp();
  ASSERT_FALSE(HasFatalFailure());

  // The progress screen until the scanner sees the device on the home network.
  EXPECT_NE(std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented()), nullptr);
  ASSERT_TRUE(drive([&] { return app->appState() == AppDelegate::kAppStateSetupFinished; }));
  ui.run(2);
  EXPECT_EQ(device->connectedSsid(), "Home");
  EXPECT_EQ(device->name(), "Den");
  EXPECT_EQ(device->savedSsids(), std::vector<std::string>{"Home"});
  EXPECT_NE(driver.findByText(AppLocalizedFormat("SETUP_SUCCESSFUL_TITLE_FMT_1", "Den")), nullptr)
      << driver.dumpViewTree();
}

// After a set-up the computer is still (or again) on a device's hotspot: the end screen does not
// follow the link, and the list reached from the side panel shows. "Set up a new device" gives way
// to the set-up at once instead of asking to join the hotspot the link is on.
TEST_F(SimulatedHotspotRoadTest, AfterASetUpTheHelpOnTheHotspotGivesWayToTheNextSetUp) {
  walkToSetUp();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(drive([&] { return app->appState() == AppDelegate::kAppStateSetupFinished; }));
  ui.run(2);
  ASSERT_EQ(app->appState(), AppDelegate::kAppStateSetupFinished);

  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
  ui.run(1);
  const auto list = top<DeviceListTableViewController>();
  ASSERT_NE(list, nullptr);
  driver.tap(*list->tableView()->cellForRowAtIndexPath(
      platform::IndexPath::forRow(0, DeviceListTableViewController::kAddDeviceSection)));
  ui.run(1);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
  const auto intro = top<SetupDeviceIntroViewController>();
  ASSERT_NE(intro, nullptr) << driver.dumpViewTree();
  // The new set-up reads the device anew.
  EXPECT_TRUE(drive([&] { return intro->hasLoadedDeviceInfo(); }));
}

// Once "Set up" is pressed, a link that reaches the app waits for the set-up's end, whichever
// step it arrives in: the device ends named and with its network saved, and the link's screen
// shows with how the set-up ended over it.
TEST_F(SimulatedHotspotRoadTest, ALinkWhileTheDeviceTakesItsSettingsWaitsForTheSetUpsEnd) {
  handALinkDuringTheProgressOnce([this] { return device->savedSsids().empty(); });
}

TEST_F(SimulatedHotspotRoadTest, ALinkWhileTheAppLooksForTheDeviceAtHomeWaitsForTheSetUpsEnd) {
  handALinkDuringTheProgressOnce([this] { return device->connectedSsid() == "Home"; });
}

}  // namespace
