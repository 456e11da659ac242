/*
 * Drives the device set-up screens from launch to the finished page, against a simulated device on
 * the loopback address of a private network namespace. The first test goes from the intro through
 * code and country to the name screen; the second starts at the Wi-Fi form and ends with the
 * device found on the home network. Two clocks are at work: the app runs on a manual clock, while
 * the device answers on real threads, and drive() moves both along until a condition holds. A
 * shared session carries the device, country, networks and name from screen to screen.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/DeviceScreenExampleView.h"
#include "App/Classes/UI/SetupDeviceFinishViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceNameViewController.h"
#include "App/Classes/UI/SetupDeviceSelectCountryViewController.h"
#include "App/Classes/UI/SetupDeviceSelectNetworkViewController.h"
#include "App/Classes/UI/SetupDeviceSuccessfulView.h"
#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"
#include "App/Classes/UI/SetupDeviceVerifyCodeViewController.h"
#include "App/Classes/UI/SetupDeviceWiFiView.h"
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"
#include "App/Classes/UI/tests/CountryRowTap.h"
#include "SetupLib/Source/PlixSecurityUtils.h"
#include "SetupScreensTestSupport.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/TestDeviceChain.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"

namespace setupscreenstest {
namespace {

using kbtest::SimulatedDevice;

// A network namespace of the test's own, entered before anything opens a socket or starts a
// thread; only root can make one.
struct InOwnNetworkNamespace {
  InOwnNetworkNamespace() {
    // Without root both members keep their defaults, a null namespace and entered false. The
    // fixture's constructor then starts no device.
    if (::geteuid() != 0) return;
    // The process ID in the name keeps test processes that run at the same time from using the
    // same namespace.
    ns = std::make_unique<kbtest::ScopedNetworkNamespace>(
        platform::format("kb-setupscreens-%d", ::getpid()));
    // The loopback interface of a new namespace starts out down, and the device could not be
    // reached on 127.0.0.1. So entered becomes true after both steps have worked.
    entered = ns->entered() && ns->run("ip -n %@ link set lo up");
  }
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns;
  bool entered = false;
};

// Two networks the device can see: "Home", whose password the Wi-Fi test must supply exactly, and
// "Cafe" with an empty one.
SimulatedDevice::Config deviceConfig(const std::string& address) {
  SimulatedDevice::Config config;
  config.address = address;
  config.networks = {{.ssid = "Home", .bssid = "AA:BB:CC:00:00:01", .password = "correct horse"},
                     {.ssid = "Cafe", .bssid = "AA:BB:CC:00:00:02", .password = "", .authType = 1}};
  return config;
}

// The set-up screens against the simulated device on a loopback address of their own, the
// phone on its hotspot, time on the manual clock.
class SetupFlowTest : private InOwnNetworkNamespace, public ScreenTest {
 protected:
  // Base classes are constructed in the order they are listed, so the namespace is entered before
  // ScreenTest is built. Swapping the two bases would let ScreenTest's constructor run in the
  // machine's own network.
  SetupFlowTest()
      : ScreenTest(platform::PlatformProfile::phone(), "127.0.0.1",
                   {"239.255.255.250", 1900, "127.0.0.1"}) {
    if (!entered) return;
    // Points the verification of the device at the test certificate chain. It is set before the
    // device starts and before a test launches the app, since the intro waits for verified info.
    setenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey,
           kbtest::TestDeviceChain::path("").c_str(), 1);
    routing->setTable(hotspotLan());
    device = SimulatedDevice::create(deviceConfig("127.0.0.1"));
    std::optional<platform::Error> error;
    started = device->start(&error);
    EXPECT_TRUE(started) << (error ? error->description() : "");
  }
  // Also runs after an early return from the constructor, when device is still null. The screens
  // are taken down first and get a second of simulated time to finish, while the device they may
  // still be talking to is alive; the device and the environment variable go last.
  ~SetupFlowTest() override {
    dismissAlerts();
    ui.window->setRootViewController(nullptr);
    run(1);
    device.reset();
    unsetenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey);
  }

  // Moves the manual clock on in half seconds while the device answers on its own threads.
  bool drive(const std::function<bool()>& predicate, double simulatedSeconds = 120) {
    // The default of 120 simulated seconds makes 240 rounds of 0.5. The short run loop wait in a
    // round gives the device's threads real time to answer before the manual clock moves on.
    for (double elapsed = 0; elapsed < simulatedSeconds; elapsed += 0.5) {
      if (platform::RunLoop::main().runUntil(predicate, 0.05, 0.01)) return true;
      run(0.5);
    }
    // Asks once more, because the last run(0.5) may have made the condition true after the loop's
    // own check.
    return predicate();
  }

  // Null when the window's root is not a navigation controller, as after the destructor has
  // cleared it.
  std::shared_ptr<platform::ViewController> topScreen() const {
    const auto navigation =
        std::dynamic_pointer_cast<VELUINavigationController>(ui.window->rootViewController());
    return navigation ? navigation->topController() : nullptr;
  }
  // Null if the top screen is of another type, so tests can use it both to fetch a screen and to
  // check which one is showing.
  template <class T>
  std::shared_ptr<T> top() const {
    return std::dynamic_pointer_cast<T>(topScreen());
  }

  void SetUp() override {
    // Stands before the asserts because entered is false without root, and the test would
    // otherwise be reported as failed there.
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ASSERT_TRUE(entered);
    ASSERT_TRUE(started);
  }

  // Launches on the hotspot and waits for the intro to have the device's verified info.
  std::shared_ptr<SetupDeviceIntroViewController> launchToVerifiedIntro() {
    app->applicationDidFinishLaunching({});
    auto intro = top<SetupDeviceIntroViewController>();
    if (intro && drive([&] { return intro->hasLoadedDeviceInfo(); })) run(1);
    return intro;
  }

  std::shared_ptr<SimulatedDevice> device;
  // Stays false if the constructor returned early, so SetUp does not mistake a device that was
  // never created for a running one.
  bool started = false;
};

TEST_F(SetupFlowTest, FromTheIntroThroughTheCodeToTheCountrySentToTheDevice) {
  app->applicationDidFinishLaunching({});
  ASSERT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
  const auto intro = top<SetupDeviceIntroViewController>();
  ASSERT_NE(intro, nullptr);
  // The spinner stands where "next" will be until the device's info is verified.
  EXPECT_EQ(driver.findByIdentifier(SetupDeviceIntroViewController::kNextButtonIdentifier),
            nullptr);
  ASSERT_TRUE(drive([&] { return intro->hasLoadedDeviceInfo(); }));
  run(1);
  ASSERT_NE(driver.findByIdentifier(SetupDeviceIntroViewController::kNextButtonIdentifier),
            nullptr);

  tap(SetupDeviceIntroViewController::kNextButtonIdentifier);
  const auto verify = top<SetupDeviceVerifyCodeViewController>();
  ASSERT_NE(verify, nullptr);
  const auto session = factory->session;
  // Computed from the session's device by the screen's own function, so the test needs no fixed
  // code and can search the window for the same text.
  const auto code = SetupDeviceVerifyCodeViewController::deviceCode(*session->device());
  EXPECT_EQ(code.size(), 4u);
  // The TV picture shows the code.
  const auto codeLabel = driver.findByText(code);
  ASSERT_NE(codeLabel, nullptr);
  // The label sits two levels inside the example view. A change to that view's nesting breaks this
  // check even if the picture looks the same.
  EXPECT_NE(std::dynamic_pointer_cast<DeviceScreenExampleView>(codeLabel->superview()->superview()),
            nullptr);
  EXPECT_NE(driver.findByText(AppLocalizedFormat("SETUP_VERIFY_CODE_INSTRUCTION_1", code)),
            nullptr);

  // Taken just before the tap, so that exactly one new event can be tied to the confirmation.
  const auto eventsBefore = app->analyticsLog()->analyticEvents().size();
  tap(SetupDeviceVerifyCodeViewController::kNextButtonIdentifier);
  const auto events = app->analyticsLog()->analyticEvents();
  ASSERT_EQ(events.size(), eventsBefore + 1);
  EXPECT_EQ(static_cast<int>(events.back().type()),
            SetupDeviceVerifyCodeViewController::kCodeVerificationEvent);
  EXPECT_EQ(events.back().value(), 1);

  const auto country = top<SetupDeviceSelectCountryViewController>();
  ASSERT_NE(country, nullptr);
  ASSERT_TRUE(setupscreenstest::tapCountryRow(*country, "US", driver, [&] { run(1); }));
  // The device hears of the country behind the loading page, then scans for networks.
  EXPECT_NE(std::dynamic_pointer_cast<LoadingViewController>(topPresented()), nullptr);
  // Both parts are needed: the country can be set in the session while the scan that follows it is
  // still running.
  ASSERT_TRUE(drive([&] { return session->countryCode() == "US" && session->wifiNetworks(); }));
  // Lets the loading page finish leaving; its absence and the name screen below it are checked
  // next.
  run(2);
  EXPECT_EQ(std::dynamic_pointer_cast<LoadingViewController>(topPresented()), nullptr);
  EXPECT_NE(top<SetupDeviceNameViewController>(), nullptr);
}

TEST_F(SetupFlowTest, FromTheWiFiFormToTheDeviceFoundOnTheHomeNetwork) {
  const auto intro = launchToVerifiedIntro();
  ASSERT_NE(intro, nullptr);
  ASSERT_TRUE(intro->hasLoadedDeviceInfo());
  const auto session = factory->session;
  // This test pushes the Wi-Fi form directly and so passes over the name screen. The name is put
  // into the session by hand, and the device must report it at the end.
  session->setUpdatedName("Den");
  vel_navigationController(*intro)->pushViewController(
      SetupDeviceWiFiViewController::create(session), false);
  run(1);
  const auto form = top<SetupDeviceWiFiViewController>();
  ASSERT_NE(form, nullptr);
  const auto& view = *form->wifiView();
  EXPECT_EQ(view.selectNetworkButton()->label()->text(),
            AppLocalizedString("SETUP_WIFI_CHOOSE_NETWORK_BUTTON"));
  EXPECT_TRUE(view.passwordField()->isHidden());

  // Nothing chosen yet.
  tap(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("SETUP_WIFI_NO_NETWORK_SELECTED_ERROR"));
  dismissAlerts();

  // The list asks the device for a scan on its first appearance.
  tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
  const auto list = top<SetupDeviceSelectNetworkViewController>();
  ASSERT_NE(list, nullptr);
  // Either state is right here, as the device may already have answered the scan by the time this
  // line runs.
  EXPECT_TRUE(session->isWaitingForWiFiScanResult() || session->wifiNetworks());
  ASSERT_TRUE(drive([&] { return !list->isLoading(); }));
  run(2);
  // One row more than the two networks in deviceConfig().
  ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
  tapText("Home");
  // Compares with the earlier pointer: choosing a row has to return to the same form, not open a
  // second one.
  ASSERT_EQ(top<SetupDeviceWiFiViewController>(), form);
  EXPECT_EQ(view.selectNetworkButton()->label()->text(), "Home");
  EXPECT_FALSE(view.passwordField()->isHidden());
  EXPECT_TRUE(view.passwordField()->isFirstResponder());

  // Typed text goes to the first responder, which is why the focus was checked above. Five
  // characters are below the WPA minimum of eight, so the form must refuse them before anything is
  // sent.
  driver.typeText("short");
  tap(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("SETUP_WIFI_WPA_PASSWORD_TOO_SHORT_ERROR"));
  dismissAlerts();
  // Replaces the whole text. Typing instead would add to "short" and give a password that does not
  // match the configured one.
  view.passwordField()->setText("correct horse");

  tap(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
  const auto progress = std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented());
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(session->isSettingUpDevice());
  // The phone goes back to the home network once the device has saved it; the scanner then
  // finds the device there.
  ASSERT_TRUE(drive([&] { return !device->savedSsids().empty(); }));
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "10:20:30:40:50:60"});
  ASSERT_TRUE(drive([&] { return app->appState() == AppDelegate::kAppStateSetupFinished; }));
  run(2);
  // Set-up can end in more than one way; this makes sure that it was the scanner that found the
  // device.
  EXPECT_EQ(session->result(), SetupSession::kResultFoundByScanner);
  EXPECT_EQ(device->connectedSsid(), "Home");
  EXPECT_EQ(device->name(), "Den");
  // The exact list also rules out that a screen was built twice or an unexpected one came in
  // between.
  EXPECT_EQ(factory->built, (std::vector<std::string>{"intro", "finished 1", "panel"}));
  EXPECT_NE(driver.findByText(AppLocalizedFormat("SETUP_SUCCESSFUL_TITLE_FMT_1", "Den")), nullptr);
}

}  // namespace
}  // namespace setupscreenstest
