#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/App/SetupSession.h"
#include "App/Classes/App/SetupWiFiForm.h"
#include "App/Classes/Main/AppMain.h"
#include "App/Classes/Main/AppMainScreenFactory.h"
#include "App/Classes/Main/AppMainWindow.h"
#include "App/Classes/Main/AppScreen.h"
#include "App/Classes/UI/AddDeviceHelpViewController.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceFinishViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceSelectNetworkViewController.h"
#include "App/Classes/UI/SetupDeviceSuccessfulView.h"
#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"
#include "App/Classes/UI/SetupDeviceUpdateOnlyView.h"
#include "App/Classes/UI/SetupDeviceWiFiView.h"
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"
#include "App/Classes/UI/StartupView.h"
#include "App/Classes/UI/StartupViewController.h"
#include "IntegrationTestSupport.h"
#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "SetupLib/Source/PlixSecurityUtils.h"
#include "SetupLib/Source/SetDeviceInfoRequest.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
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
#include "tests/fixtures/RecordingSessionDelegate.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/TestDeviceChain.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/panels/VELPanelViewController.h"

namespace {

using kbtest::SimulatedDevice;
using platform::RunLoop;

using integrationtest::kUserAgent;
// An SSDP port nobody answers on: the set-up device scanner then never sees the device.
constexpr std::uint16_t kNobodysSsdpPort = 1901;

using kbtest::RecordingSessionDelegate;

// The phone's view of the device's hotspot network.
platform::RoutingTable hotspotLan() {
  platform::RoutingTable table;
  table.links = {{2, true, true, false, false}};
  table.addresses = {{2, *platform::Ipv4Address::parse("192.168.255.10")}};
  table.routes = {{*platform::Ipv4Address::parse("192.168.255.0"), 24, std::nullopt, 2}};
  return table;
}

const platform::WifiNetworkInfo kHotspot{"Living Room", "fa:8f:ca:00:12:ab"};
const platform::WifiNetworkInfo kHome{"Home", "10:20:30:40:50:60"};

SimulatedDevice::Config homeDevice() {
  SimulatedDevice::Config config;
  config.networks = {{.ssid = "Home", .bssid = "AA:BB:CC:00:00:01", .password = "correct horse"}};
  return config;
}

// A network namespace of the test's own with loopback up, entered before anything opens a
// socket or starts a thread, and the test chain as the set-up trust anchors.
struct OwnNetwork {
  OwnNetwork() {
    if (::geteuid() != 0) return;
    ns = std::make_unique<kbtest::ScopedNetworkNamespace>(
        platform::format("kb-session-%d", ::getpid()));
    entered = ns->entered() && ns->run("ip -n %@ link set lo up");
    setenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey,
           kbtest::TestDeviceChain::path("").c_str(), 1);
  }
  ~OwnNetwork() { unsetenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey); }
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns;
  bool entered = false;
};

// Runs the main loop on the manual clock, in half seconds, while the device answers on its
// own threads, until the predicate holds.
bool drive(const std::function<bool()>& predicate, double simulatedSeconds = 120) {
  for (double elapsed = 0; elapsed < simulatedSeconds; elapsed += 0.5) {
    if (RunLoop::main().runUntil(predicate, 0.05, 0.01)) return true;
    RunLoop::main().runFor(0.5);
  }
  return predicate();
}

// The same up to a time on the clock.
void driveUntil(double time) {
  drive([time] { return RunLoop::now() >= time; }, 1e9);
}

// The whole set-up road of the app's session against the simulated device, which listens with
// its set-up API and SSDP answers in a network namespace of the test's own.
class SetupSessionRoadTest : private OwnNetwork, public ::testing::Test {
 protected:
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ASSERT_TRUE(entered);
    platform::CaptiveNetwork::setShared(wifi_);
    wifi_->setNetwork("wlan0", kHotspot);
    routing_->setTable(hotspotLan());
    clock_ = std::make_unique<platform::ScopedManualClock>();
    device_ = SimulatedDevice::create(homeDevice());
    std::optional<platform::Error> error;
    ASSERT_TRUE(device_->start(&error)) << (error ? error->description() : "");
  }

  void TearDown() override {
    session_.reset();
    if (scanner_) scanner_->stopScan();
    scanner_.reset();
    device_.reset();
    clock_.reset();
    platform::CaptiveNetwork::setShared(previousWifi_);
  }

  // The session, with a set-up device scanner that searches on the SSDP port.
  void startSession(std::uint16_t ssdpPort = 1900) {
    const auto address = device_->config().address;
    scanner_ = SetupDeviceScanner::create(kUserAgent, {"239.255.255.250", ssdpPort, address});
    session_ = SetupSession::create({kUserAgent, std::make_shared<SetupHotspotDetector>(wifi_),
                                     scanner_, analyticsLog_, routing_, address});
    session_->setDelegate(delegate_);
  }

  bool waitForEvents(std::size_t count, double simulatedSeconds = 120) {
    return drive([&] { return delegate_->events.size() >= count; }, simulatedSeconds);
  }

  // Verified, country set, the home network chosen with its password, the name changed.
  void reachTheSetUpStep() {
    session_->beginSession();
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_EQ(delegate_->events.back(), "info");
    ASSERT_TRUE(session_->pinnedPublicKey().has_value());
    session_->startSetCountryRequest("US");
    ASSERT_TRUE(waitForEvents(3));
    ASSERT_EQ(delegate_->events, (std::vector<std::string>{"info", "country", "networks"}));
    ASSERT_EQ(session_->wifiNetworks()->size(), 1u);
    const auto home = (*session_->wifiNetworks())[0];
    ASSERT_EQ(home->ssid(), "Home");
    // The form encrypts under the key that verification pinned; the device decrypts it.
    std::string typed = "correct horse";
    ASSERT_EQ(SetupWiFiForm::submit(home.get(), "", typed, session_->pinnedPublicKey()),
              SetupWiFiForm::Outcome::kReady);
    EXPECT_NE(home->password(), "correct horse");
    EXPECT_NE(typed, "correct horse");
    session_->setSelectedWiFiNetwork(home);
    session_->setUpdatedName("Den");
    session_->pauseSession();
  }

  std::size_t infoRequests() const {
    const auto paths = device_->requestedPaths();
    return static_cast<std::size_t>(std::count(paths.begin(), paths.end(), "/setup/sorvik_info"));
  }

  const std::shared_ptr<platform::CaptiveNetwork> previousWifi_ =
      platform::CaptiveNetwork::shared();
  const std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi_ =
      std::make_shared<kbtest::FakeCaptiveNetwork>();
  const std::shared_ptr<kbtest::FakeRoutingSource> routing_ =
      std::make_shared<kbtest::FakeRoutingSource>();
  const std::shared_ptr<AnalyticsLog> analyticsLog_ =
      AnalyticsLog::create(plxl::PLXLAppContext(), "session");
  std::unique_ptr<platform::ScopedManualClock> clock_;
  std::shared_ptr<SimulatedDevice> device_;
  std::shared_ptr<SetupDeviceScanner> scanner_;
  std::shared_ptr<SetupSession> session_;
  const std::shared_ptr<RecordingSessionDelegate> delegate_ =
      std::make_shared<RecordingSessionDelegate>();
};

TEST_F(SetupSessionRoadTest, FromDeviceInfoToTheDeviceFoundOnTheHomeNetwork) {
  startSession();
  reachTheSetUpStep();
  // The phone rejoins the home network as soon as the device has saved it; SSDP then finds
  // the device there. The search may end within the same turn of the loop, so the whole
  // order is checked once both events are in.
  delegate_->onSaved = [this] { wifi_->setNetwork("wlan0", kHome); };
  session_->setUpDevice();
  ASSERT_TRUE(waitForEvents(5));
  EXPECT_EQ(delegate_->events,
            (std::vector<std::string>{"info", "country", "networks", "saved", "result 1"}));
  EXPECT_EQ(device_->connectedSsid(), "Home");
  EXPECT_EQ(device_->savedSsids(), std::vector<std::string>{"Home"});
  EXPECT_EQ(device_->name(), "Den");
  EXPECT_EQ(session_->result(), SetupSession::kResultFoundByScanner);
  EXPECT_EQ(session_->device()->deviceID(), device_->config().deviceId);
  EXPECT_FALSE(analyticsLog_->analyticEvents().empty());
}

// The device is not seen by SSDP: the search waits for its time-out, which depends on whether
// the phone is back on the chosen network, and then the device's info is asked for directly.
struct SearchCase {
  const char* name;
  bool onChosenNetwork;
  bool deviceAnswers;
  int result;
  double searchTimeout;
};

class SetupSessionSearchTest : public SetupSessionRoadTest,
                               public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SetupSessionSearchTest, AnUnseenDeviceIsAskedDirectlyAfterTheSearchTimesOut) {
  const auto& c = GetParam();
  startSession(kNobodysSsdpPort);
  reachTheSetUpStep();
  double savedAt = 0;
  std::size_t infoRequestsAtSave = 0;
  delegate_->onSaved = [&] {
    savedAt = RunLoop::now();
    infoRequestsAtSave = infoRequests();
    if (c.onChosenNetwork) wifi_->setNetwork("wlan0", kHome);
    if (!c.deviceAnswers) device_->inject(SimulatedDevice::Fault::kSilence);
  };
  session_->setUpDevice();
  ASSERT_TRUE(waitForEvents(4));
  ASSERT_EQ(delegate_->events.back(), "saved");

  // Nothing asks the device until the search has timed out.
  driveUntil(savedAt + c.searchTimeout - 1);
  EXPECT_EQ(delegate_->events.size(), 4u);
  EXPECT_EQ(infoRequests(), infoRequestsAtSave);
  driveUntil(savedAt + c.searchTimeout + 0.5);
  EXPECT_GT(infoRequests(), infoRequestsAtSave);

  ASSERT_TRUE(waitForEvents(5, 300));
  EXPECT_EQ(delegate_->events.back(), "result " + std::to_string(c.result));
  EXPECT_EQ(session_->result(), c.result);
  if (c.deviceAnswers) {
    EXPECT_LT(RunLoop::now() - savedAt, c.searchTimeout + 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Results, SetupSessionSearchTest,
                         ::testing::Values(SearchCase{"AnsweredOnTheChosenNetwork", true, true,
                                                      SetupSession::kResultFoundByDirectQuery, 60},
                                           SearchCase{"AnsweredElsewhere", false, true,
                                                      SetupSession::kResultFoundByDirectQuery, 40},
                                           SearchCase{"SilentOnTheChosenNetwork", true, false,
                                                      SetupSession::kResultNotFoundOnChosenNetwork,
                                                      60},
                                           SearchCase{"SilentElsewhere", false, false,
                                                      SetupSession::kResultNotFoundElsewhere, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a device keeps of what it was sent: its zone, with the zone's name, and the crash and usage
// reports' opt-in.
TEST_F(SetupSessionRoadTest, TheDeviceKeepsItsZoneAndOptInWhenItsInfoIsReadAgain) {
  const auto record = std::make_shared<SetupPlixDevice>(device_->config().address);
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.timeZone = PlixTimeZone("Europe/Berlin", "Berlin", 60);
  fields.optIn = PlixOptIn(true, true, false);
  bool set = false;
  const auto setRequest = std::make_shared<SetDeviceInfoRequest>(kUserAgent, record, fields);
  struct Done : NetworkRequestDelegate {
    explicit Done(bool& flag) : flag(flag) {}
    void networkRequestDidComplete(NetworkRequest&) override { flag = true; }
    void networkRequest(NetworkRequest&, const platform::Error&) override { flag = true; }
    bool& flag;
  };
  const auto setDone = std::make_shared<Done>(set);
  setRequest->setDelegate(setDone);
  setRequest->execute();
  ASSERT_TRUE(drive([&] { return set; }));

  // What a screen reads after the device has restarted: its info, with details.
  bool read = false;
  const auto readDone = std::make_shared<Done>(read);
  const auto info = std::make_shared<GetDeviceInfoRequest>(kUserAgent, record,
                                                           GetDeviceInfoRequest::kOptionDetail);
  info->setDelegate(readDone);
  record->setTimeZone(std::nullopt);
  record->setOptIn(std::nullopt);
  info->execute();
  ASSERT_TRUE(drive([&] { return read; }));
  ASSERT_TRUE(record->timeZone());
  EXPECT_EQ(record->timeZone()->identifier(), "Europe/Berlin");
  EXPECT_EQ(record->timeZone()->displayName(), "Berlin");
  EXPECT_EQ(record->optIn(), PlixOptIn(true, true, false));
}

// The app itself, with its real window and screens, on the simulated device.
class AppSetupRoadTest : private OwnNetwork, public ::testing::Test {
 protected:
  // The real screens; the set-up session's device is the simulated one.
  struct ScreenFactory : AppMainScreenFactory {
    std::shared_ptr<AppSetupSession> makeSetupSession(SetupSession::Services services) override {
      services.deviceAddress = deviceAddress;
      services.routing = routing;
      session = std::dynamic_pointer_cast<SetupSession>(
          AppMainScreenFactory::makeSetupSession(std::move(services)));
      return session;
    }
    std::string deviceAddress;
    std::shared_ptr<platform::RoutingSource> routing;
    std::shared_ptr<SetupSession> session;
  };

  AppSetupRoadTest() {
    platform::Keychain::setShared(std::make_shared<platform::MemoryKeychain>());
    previousDefaults_ = platform::UserDefaults::standard();
    platform::UserDefaults::setStandard(defaults_);
    defaults_->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
    defaults_->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
    launcher_->setHandledSchemes({"http", "https"});
    platform::UrlLauncher::setShared(launcher_);
    routing_->setTable(hotspotLan());
    factory_->routing = routing_;
    HalcrestManager::Dependencies idleScreen;
    idleScreen.backend.origins.fill("http://127.0.0.1:9");
    idleScreen.scannerFactory = [] { return nullptr; };
    idleScreen.notificationCenter = &ui_.center;
    AppMain::installIdleScreenManager(std::move(idleScreen));
  }

  ~AppSetupRoadTest() override {
    auto& modals = VELModalWindowController::sharedController();
    for (const auto& modalView : modals.modalViewStack()) modalView->dismissWithCancelAction(true);
    ui_.run(1);
    platform::Application::shared()->setDelegate(nullptr);
    if (app_) app_->deviceManager()->stopScan();
    app_.reset();
    factory_->session.reset();
    ui_.run(1);
    device_.reset();
    HalcrestManager::setSharedInstance(nullptr);
    platform::UrlLauncher::setShared(nullptr);
    platform::UserDefaults::setStandard(previousDefaults_);
    platform::Keychain::setShared(nullptr);
  }

  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ASSERT_TRUE(entered);
  }

  void startDevice(SimulatedDevice::Config config) {
    device_ = SimulatedDevice::create(std::move(config));
    std::optional<platform::Error> error;
    ASSERT_TRUE(device_->start(&error)) << (error ? error->description() : "");
    factory_->deviceAddress = device_->config().address;
  }

  // Launches on the device's hotspot; the app's scanner searches on the SSDP port.
  void launch(std::uint16_t ssdpPort = 1900) {
    wifi_->setNetwork("wlan0", kHotspot);
    const auto address = device_->config().address;
    app_ = AppMain::launch(
        {factory_,
         wifi_,
         defaults_,
         SetupDeviceScanner::create(kUserAgent, {"239.255.255.250", ssdpPort, address}),
         {},
         &ui_.center,
         platform::Url::parse("http://127.0.0.1:9/plix/kestrelbox/log"),
         routing_},
        {});
  }

  const std::shared_ptr<platform::Window>& window() const {
    return std::static_pointer_cast<AppMainWindow>(app_->window())->window();
  }
  std::shared_ptr<platform::ViewController> root() const {
    return AppScreen::controllerOf(app_->window()->rootViewController());
  }
  // The top screen of the root's navigation controller, inside the side panel where there is one.
  template <class Screen>
  std::shared_ptr<Screen> top() const {
    auto shown = root();
    if (const auto panel = std::dynamic_pointer_cast<VELPanelViewController>(shown))
      shown = panel->mainViewController();
    const auto navigation = std::dynamic_pointer_cast<VELUINavigationController>(shown);
    return std::dynamic_pointer_cast<Screen>(navigation ? navigation->topController() : shown);
  }
  // Whether a touch in the middle of the window reaches the screen's view: nothing covers it.
  bool isUncovered(platform::ViewController& screen) const {
    const auto bounds = window()->bounds();
    const auto hit = window()->hitTest({bounds.midX(), bounds.midY()});
    return hit && screen.isViewLoaded() && hit->isDescendantOf(*screen.view());
  }
  void tap(const std::string& identifier) {
    const auto view = driver_.findByIdentifier(identifier);
    ASSERT_NE(view, nullptr) << identifier << "\n" << driver_.dumpViewTree();
    driver_.tap(*view);
    ui_.run(1);
  }

  // From the verified intro through the Wi-Fi form to the progress page, with the phone back on
  // the home network once the device has saved it.
  void setUpThroughTheScreens() {
    launch();
    ASSERT_EQ(app_->appState(), AppDelegate::kAppStateNewDeviceSetup);
    const auto intro = top<SetupDeviceIntroViewController>();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(drive([&] { return intro->hasLoadedDeviceInfo(); }));
    ui_.run(1);
    const auto session = factory_->session;
    session->setUpdatedName("Den");
    // The name and country screens have their own tests: straight to the Wi-Fi form.
    vel_navigationController(*intro)->pushViewController(
        SetupDeviceWiFiViewController::create(session), false);
    ui_.run(1);
    const auto form = top<SetupDeviceWiFiViewController>();
    ASSERT_NE(form, nullptr);
    tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
    const auto list = top<SetupDeviceSelectNetworkViewController>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(drive([&] { return !list->isLoading(); }));
    ui_.run(2);
    const auto home = driver_.findByText("Home");
    ASSERT_NE(home, nullptr) << driver_.dumpViewTree();
    driver_.tap(*home);
    ui_.run(1);
    ASSERT_EQ(top<SetupDeviceWiFiViewController>(), form);
    form->wifiView()->passwordField()->setText("correct horse");
    tap(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
    ASSERT_NE(std::dynamic_pointer_cast<SetupDeviceFinishViewController>(
                  root()->presentedViewController()),
              nullptr);
    ASSERT_TRUE(drive([&] { return !device_->savedSsids().empty(); }));
    wifi_->setNetwork("wlan0", kHome);
  }

  // The learn-more button of the end screen opens its page: the end screen takes the touch.
  void expectTheEndScreenAnswers() {
    const auto end = top<SetupDeviceSuccessfulViewController>();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(isUncovered(*end)) << driver_.dumpViewTree();
    tap(SetupDeviceSuccessfulView::kLearnMoreIdentifier);
    EXPECT_EQ(launcher_->openedUrls(),
              std::vector<std::string>{SetupDeviceSuccessfulViewController::kLearnMoreURL});
  }

  kbtest::UiTestEnvironment ui_;
  platform::UiDriver driver_;
  kbtest::ScopedFakeWebViewEngines webViews_;
  std::shared_ptr<platform::UserDefaults> previousDefaults_;
  std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi_ =
      std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<kbtest::FakeRoutingSource> routing_ =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher_ = std::make_shared<kbtest::FakeUrlLauncher>();
  std::shared_ptr<ScreenFactory> factory_ = std::make_shared<ScreenFactory>();
  std::shared_ptr<SimulatedDevice> device_;
  std::shared_ptr<AppDelegate> app_;
};

TEST_F(AppSetupRoadTest, TheProgressPageGoesWhenTheFoundDeviceIsShown) {
  startDevice(homeDevice());
  setUpThroughTheScreens();
  ASSERT_TRUE(drive([&] { return app_->appState() == AppDelegate::kAppStateSetupFinished; }));
  ui_.run(2);
  expectTheEndScreenAnswers();
}

TEST_F(AppSetupRoadTest, TheProgressPageGoesWhenAnUpdateOnlyDeviceContinues) {
  auto config = homeDevice();
  config.updateOnlyBuild = true;
  startDevice(config);
  setUpThroughTheScreens();
  ASSERT_TRUE(drive([&] {
    return driver_.findByIdentifier(SetupDeviceUpdateOnlyView::kContinueIdentifier) != nullptr;
  }));
  ui_.run(1);
  tap(SetupDeviceUpdateOnlyView::kContinueIdentifier);
  ASSERT_EQ(app_->appState(), AppDelegate::kAppStateSetupFinished);
  ui_.run(2);
  expectTheEndScreenAnswers();
}

// The intro fails to read the device once the phone has left the hotspot: the lost-hotspot
// page comes up over it and the set-up session is cancelled.
class AppLostHotspotTest : public AppSetupRoadTest {
 protected:
  void loseTheHotspotDuringTheIntro() {
    startDevice(homeDevice());
    device_->stop();
    launch(kNobodysSsdpPort);
    wifi_->setNetwork("wlan0", kHome);
    ASSERT_TRUE(drive([&] {
      return std::dynamic_pointer_cast<LostHotspotConnectionViewController>(
                 root()->presentedViewController()) != nullptr;
    }));
    ui_.run(1);
    ASSERT_EQ(app_->setupSession(), nullptr);
  }
};

TEST_F(AppLostHotspotTest, BackOnTheHotspotTheSetUpStartsAfresh) {
  loseTheHotspotDuringTheIntro();
  driver_.enterBackground();
  wifi_->setNetwork("wlan0", kHotspot);
  driver_.enterForeground();
  ui_.run(1);
  EXPECT_EQ(app_->appState(), AppDelegate::kAppStateNewDeviceSetup);
  ASSERT_NE(app_->setupSession(), nullptr);
  const auto intro = top<SetupDeviceIntroViewController>();
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(root()->presentedViewController(), nullptr);
  EXPECT_TRUE(isUncovered(*intro)) << driver_.dumpViewTree();
  // The fresh session reads the device, which is back, and the intro offers to go on.
  std::optional<platform::Error> error;
  ASSERT_TRUE(device_->start(&error));
  ASSERT_TRUE(drive([&] { return intro->hasLoadedDeviceInfo(); }));
}

TEST_F(AppLostHotspotTest, OffTheHotspotTheStartScreenTakesTheTouches) {
  loseTheHotspotDuringTheIntro();
  driver_.enterBackground();
  driver_.enterForeground();
  // The app looks again before it drops the set-up: a join may be completing.
  ui_.run(WorldEventRules::kSecondLookDelay + 1);
  EXPECT_EQ(app_->appState(), AppDelegate::kAppStateStartup);
  const auto start = top<StartupViewController>();
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(isUncovered(*start)) << driver_.dumpViewTree();
  // Its buttons come once its search for devices has found none.
  ui_.run(5);
  tap(StartupView::kAddDeviceHelpIdentifier);
  EXPECT_NE(top<AddDeviceHelpViewController>(), nullptr) << driver_.dumpViewTree();
}

}  // namespace
