/*
 * Runs the real app delegate and screens against replaceable surroundings: an in-memory keychain,
 * a scripted Wi-Fi and routing state, and a local HTTP server that plays the device. ScreenFactory
 * builds what the app delegate asks for, wraps each controller in a Screen and notes its name,
 * while the Window and PanelScreen adapters pass those controllers on to the platform window and
 * panel. ScreenTest installs the shared services before it creates the app and removes them after
 * the screens are gone. FakeDeviceScreenTest adds the server and helpers that bring a test to a
 * known point of the set-up.
 */
#include "SetupScreensTestSupport.h"

#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/StartupViewController.h"
#include "App/Classes/UI/TermsOfServiceViewController.h"
#include "App/Classes/UI/tests/HeldAnalyticsUploads.h"
#include "platform/core/Url.h"
#include "platform/security/Keychain.h"
#include "platform/security/MemoryKeychain.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

namespace setupscreenstest {

namespace {

struct Window : AppWindow {
  explicit Window(std::shared_ptr<platform::Window> window) : window(std::move(window)) {}
  std::shared_ptr<AppViewController> rootViewController() const override { return root; }
  void setRootViewController(std::shared_ptr<AppViewController> controller, bool) override {
    root = std::move(controller);
    // Only a Screen carries a platform controller. Any other root, or null, is still kept in root
    // but leaves the platform window without a controller.
    const auto screen = std::dynamic_pointer_cast<Screen>(root);
    window->setRootViewController(screen ? screen->controller : nullptr);
  }
  void makeKeyAndVisible() override { window->makeKeyAndVisible(); }
  void cancelAlerts() override { VELModalWindowController::sharedController().cancelModalViews(); }
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<AppViewController> root;
};

// The panel is a window root; the adapter keeps the app delegate's view of it.
struct PanelScreen : Screen, AppNavigationPanel {
  explicit PanelScreen(std::shared_ptr<PanelController> panel)
      : Screen("panel", panel), panel(std::move(panel)) {}
  std::shared_ptr<AppViewController> presentedViewController() const override { return nullptr; }
  void setMainViewController(std::shared_ptr<AppViewController> main) override {
    // The cast is unchecked, so main must be a non-null Screen, which is what the factory's screen
    // methods return.
    panel->show(std::static_pointer_cast<Screen>(main)->controller);
  }
  std::shared_ptr<AppUser> appUser() const override { return nullptr; }
  void showMainScreenAlone() override {}
  std::shared_ptr<PanelController> panel;
};

std::shared_ptr<platform::ViewController> inNavigation(
    std::shared_ptr<platform::ViewController> controller) {
  return VELUINavigationController::create(std::move(controller));
}

}  // namespace

// Walks from the wrapped controller to what it presents. A presented controller that is no
// AppViewController gets a new wrapper on each call, so compare the controllers inside, not the
// wrappers' pointers.
std::shared_ptr<AppViewController> Screen::presentedViewController() const {
  auto presented = controller->presentedViewController();
  if (!presented) return nullptr;
  if (auto screen = std::dynamic_pointer_cast<AppViewController>(presented)) return screen;
  return std::make_shared<Screen>("presented", std::move(presented));
}

// Swaps the panel's single child. A null main just empties the panel.
void PanelController::show(const std::shared_ptr<platform::ViewController>& main) {
  if (main_) {
    // Asks for the view only if it is loaded, so that removing a child never builds its view for
    // nothing.
    if (const auto view = main_->viewIfLoaded()) view->removeFromSuperview();
    main_->removeFromParentViewController();
  }
  main_ = main;
  if (!main_) return;
  addChildViewController(main_);
  main_->view()->setFrame(view()->bounds());
  view()->addSubview(main_->view());
  // Told last, once the child and its view are in place. shared_from_this needs the panel to be
  // owned by a shared_ptr, as navigationPanel makes it.
  main_->didMoveToParentViewController(shared_from_this());
}

// Claims the side-panel button's action, so a button inside the main screen can reach the panel
// around it; performAction then counts the tap instead of opening anything.
bool PanelController::canPerformAction(std::string_view action,
                                       const platform::Responder* sender) const {
  return action == setupscreens::kNavButtonAction ||
         ViewController::canPerformAction(action, sender);
}

void PanelController::performAction(std::string_view action, platform::Responder* sender) {
  if (action == setupscreens::kNavButtonAction) {
    ++navButtonTaps;
    return;
  }
  ViewController::performAction(action, sender);
}

ScreenFactory::ScreenFactory(std::shared_ptr<platform::Window> window, std::string deviceAddress,
                             std::shared_ptr<platform::RoutingSource> routing)
    : window_(std::move(window)),
      deviceAddress_(std::move(deviceAddress)),
      routing_(std::move(routing)) {}

std::shared_ptr<AppWindow> ScreenFactory::makeWindow() {
  return std::make_shared<Window>(window_);
}

std::shared_ptr<AppSetupSession> ScreenFactory::makeSetupSession(SetupSession::Services services) {
  // Overrides only the address and the routing; the other services stay as the app delegate passed
  // them. The session is also kept, so that tests can reach the one the app is using.
  services.deviceAddress = deviceAddress_;
  services.routing = routing_;
  session = SetupSession::create(std::move(services));
  return session;
}

std::shared_ptr<Screen> ScreenFactory::named(const std::string& name,
                                             std::shared_ptr<platform::ViewController> controller) {
  // The order of names is the order of building, which tests read from the end: with result 2,
  // "finished 2" is followed by "panel". A null controller is replaced by a plain one, so a Screen
  // made here has something to show.
  built.push_back(name);
  return std::make_shared<Screen>(
      name, controller ? std::move(controller) : std::make_shared<platform::ViewController>());
}

std::shared_ptr<AppViewController> ScreenFactory::termsOfServiceScreen() {
  return named("terms", TermsOfServiceViewController::controllerWithNavigationBar());
}

std::shared_ptr<AppViewController> ScreenFactory::startupScreen() {
  return named("startup", inNavigation(std::make_shared<StartupViewController>()));
}

std::shared_ptr<AppViewController> ScreenFactory::setupIntroScreen(
    const std::shared_ptr<AppSetupSession>& appSession) {
  const auto setupSession = std::dynamic_pointer_cast<SetupSession>(appSession);
  return named("intro", inNavigation(SetupDeviceIntroViewController::create(setupSession)));
}

std::shared_ptr<AppViewController> ScreenFactory::setupFinishedScreen(
    const std::shared_ptr<AppSetupSession>& appSession, int result) {
  const auto setupSession = std::dynamic_pointer_cast<SetupSession>(appSession);
  return named(
      "finished " + std::to_string(result),
      inNavigation(std::make_shared<SetupDeviceSuccessfulViewController>(setupSession, result)));
}

void ScreenFactory::presentLostHotspotScreen(const std::shared_ptr<AppViewController>& setupRoot,
                                             const std::shared_ptr<AppSetupSession>& session) {
  // A root that is no Screen has no controller to present from, so nothing is shown.
  if (const auto screen = std::dynamic_pointer_cast<Screen>(setupRoot))
    LostHotspotConnectionViewController::presentInViewController(screen->controller, session);
}

std::shared_ptr<AppNavigationPanel> ScreenFactory::navigationPanel(
    std::shared_ptr<AppViewController> main) {
  built.push_back("panel");
  panel = std::make_shared<PanelController>();
  auto screen = std::make_shared<PanelScreen>(panel);
  screen->setMainViewController(std::move(main));
  return screen;
}

// The shared services and the starting state are put in place before the app delegate is created,
// so it finds the test's versions from its first call. The earlier user defaults are remembered
// for the destructor.
ScreenTest::ScreenTest(platform::PlatformProfile profile, std::string deviceAddress,
                       SSDPSearchEndpoint endpoint)
    : ui(profile) {
  platform::Keychain::setShared(std::make_shared<platform::MemoryKeychain>());
  previousDefaults = platform::UserDefaults::standard();
  platform::UserDefaults::setStandard(defaults);
  platform::UrlLauncher::setShared(launcher);
  launcher->setHandledSchemes({"http", "https"});
  // With both flags set, a launch goes past the terms and the welcome screen.
  defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  setOnHotspot(true);
  scanner = SetupDeviceScanner::create("Kestrelbox/1.0", std::move(endpoint));
  factory = std::make_shared<ScreenFactory>(ui.window, std::move(deviceAddress), routing);
  app = AppDelegate::create({factory,
                             wifi,
                             nullptr,
                             scanner,
                             {},
                             &ui.center,
                             platform::Url::parse("http://127.0.0.1:9/plix/kestrelbox/log"),
                             routing});
  EXPECT_TRUE(apptestsupport::holdAnalyticsUploads(*app));
  platform::Application::shared()->setDelegate(app);
}

// Alerts and screens go first and the run loop turns once more while the shared services are still
// installed, since closing screens may use them. Only then are the services taken away and the
// earlier defaults put back.
ScreenTest::~ScreenTest() {
  dismissAlerts();
  ui.window->setRootViewController(nullptr);
  run(1);
  if (scanner->isScanning()) scanner->stopScan();
  platform::Application::shared()->setDelegate(nullptr);
  platform::UrlLauncher::setShared(nullptr);
  platform::UserDefaults::setStandard(previousDefaults);
  platform::Keychain::setShared(nullptr);
}

// Switches both the name and the access point address. It does not turn the run loop, so a test
// must do that before it looks for the effect.
void ScreenTest::setOnHotspot(bool onHotspot) {
  wifi->setNetwork(
      "wlan0", platform::WifiNetworkInfo{onHotspot ? "Living Room" : "Home",
                                         onHotspot ? "fa:8f:ca:00:12:ab" : "10:20:30:40:50:60"});
}

// Sets the platform window's root directly, past the AppWindow adapter, so the root the app
// delegate knows of stays as it was.
std::shared_ptr<VELUINavigationController> ScreenTest::show(
    const std::shared_ptr<platform::ViewController>& controller) {
  auto navigation = VELUINavigationController::create(controller);
  ui.window->setRootViewController(navigation);
  run(1);
  return navigation;
}

// A separate session that shares the app's detector, scanner and log, but is not the one in
// factory->session.
std::shared_ptr<SetupSession> ScreenTest::idleSession() {
  return SetupSession::create({"Kestrelbox/1.0", app->hotspotDetector(), scanner,
                               app->analyticsLog(), routing, "127.0.0.1"});
}

std::shared_ptr<VELAlertView> ScreenTest::shownAlert() const {
  const auto stack = VELModalWindowController::sharedController().modalViewStack();
  // Searches from the end of the stack, so of several alerts the last one counts, and modal views
  // of other kinds are skipped.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (auto alert = std::dynamic_pointer_cast<VELAlertView>(*it)) return alert;
  return nullptr;
}

void ScreenTest::tap(const std::string& identifier) {
  const auto view = driver.findByIdentifier(identifier);
  // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
  ASSERT_NE(view, nullptr) << identifier << "\n" << driver.dumpViewTree();
  driver.tap(*view);
  run(1);
}

void ScreenTest::tapText(const std::string& text) {
  const auto view = driver.findByText(text);
  ASSERT_NE(view, nullptr) << text << "\n" << driver.dumpViewTree();
  driver.tap(*view);
  run(1);
}

// Follows the chain of presented controllers to its end. With nothing presented it returns the
// root itself, so a test can compare the two to check that no screen is left over it.
std::shared_ptr<platform::ViewController> ScreenTest::topPresented() const {
  auto controller = ui.window->rootViewController();
  while (controller && controller->presentedViewController())
    controller = controller->presentedViewController();
  return controller;
}

std::vector<plxl::PLXLEvent> ScreenTest::loggedEvents() const {
  return app->analyticsLog()->analyticEvents();
}

void ScreenTest::dismissAlerts() {
  for (const auto& modalView : VELModalWindowController::sharedController().modalViewStack())
    modalView->dismissWithCancelAction(true);
  run(1);
}

}  // namespace setupscreenstest

#include <regex>

#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "SetupLib/Source/PlixSecurityUtils.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace setupscreenstest {

platform::RoutingTable hotspotLan() {
  platform::RoutingTable table;
  table.links = {{2, true, true, false, false}};
  table.addresses = {{2, *platform::Ipv4Address::parse("192.168.255.10")}};
  table.routes = {{*platform::Ipv4Address::parse("192.168.255.0"), 24, std::nullopt, 2}};
  return table;
}

namespace {

kbtest::TestHttpServer::Reply json(std::string body) {
  return kbtest::TestHttpServer::Reply::text(200, std::move(body), "application/json");
}

}  // namespace

// The handlers that capture this read the fields at each request, so a test that sets setupState
// to 31 during a set-up changes the next reply without a new route.
FakeDeviceServer::FakeDeviceServer() {
  using Request = kbtest::TestHttpServer::Request;
  server.route("GET", "/setup/sorvik_info", [this](const Request& request) {
    if (infoFails) return kbtest::TestHttpServer::Reply::text(500, "");
    kbtest::TestDeviceChain::SignedDeviceInfo info;
    std::smatch match;
    // Takes the caller's nonce from the query, so "nonce=0a1f" gives "0a1f", and hands it to the
    // device info before reply() builds the answer. Without a match the info keeps its default
    // nonce.
    if (std::regex_search(request.target, match, std::regex("nonce=([0-9a-f]+)")))
      info.nonce = match[1];
    info.setupProtocolVersion = setupProtocolVersion;
    auto reply = info.reply();
    // Added after reply() has built its answer, so these two values play no part in what it
    // computes.
    reply["setup_state"] = setupState.load();
    reply["mac_address"] = "FA:8F:CA:00:12:AA";
    return json(reply.dump());
  });
  server.route("POST", "/setup/set_sorvik_info", json("{}"));
  server.route("POST", "/setup/scan_wifi", json("{}"));
  server.route("GET", "/setup/supported_timezones",
               json(R"([{"timezone": "America/Chicago", "display_string": "Chicago"},
                        {"timezone": "Europe/Paris", "display_string": "Paris"}])"));
  // "Home" must stay first: tests take the first network of the session's list as the one to join.
  server.route("GET", "/setup/scan_results",
               json(R"([{"ssid": "Home", "wpa_auth": 7}, {"ssid": "Cafe", "wpa_auth": 1}])"));
  server.route("POST", "/setup/connect_wifi", json("{}"));
  server.route("POST", "/setup/forget_wifi", json("{}"));
  // Answers with savedState, not setupState, so a test can script the reply to the save apart from
  // the state that later info requests report.
  server.route("POST", "/setup/save_wifi", [this](const Request&) {
    return json(platform::format(R"({"setup_state": %ld})", savedState.load()));
  });
}

// The server must already have its address when the ScreenTest base is built, because the factory
// is given it there.
FakeDeviceScreenTest::FakeDeviceScreenTest(platform::PlatformProfile profile)
    : ScreenTest(profile, server.address()) {
  // setenv copies the value, so the temporary path string may end with this statement.
  setenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey,
         kbtest::TestDeviceChain::path("").c_str(), 1);
  routing->setTable(hotspotLan());
}

// This body runs before the ScreenTest destructor, so the screens are closed here while the anchor
// directory is still set; the base then repeats the steps on an empty window.
FakeDeviceScreenTest::~FakeDeviceScreenTest() {
  dismissAlerts();
  ui.window->setRootViewController(nullptr);
  run(1);
  unsetenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey);
}

// Alternates a short wait on the run loop, which lets the server answer, with half a second of
// run, which moves timers and animations. For 10 simulated seconds that is up to 20 rounds, with
// at most about one second of waiting.
bool FakeDeviceScreenTest::drive(const std::function<bool()>& predicate, double simulatedSeconds) {
  for (double elapsed = 0; elapsed < simulatedSeconds; elapsed += 0.5) {
    if (platform::RunLoop::main().runUntil(predicate, 0.05, 0.01)) return true;
    run(0.5);
  }
  // The last run may have made the predicate true after its check in the loop.
  return predicate();
}

// Looks through the panel and then the navigation controller to the screen inside. Presented
// controllers are not followed, unlike in topPresented, and an empty panel gives null.
std::shared_ptr<platform::ViewController> FakeDeviceScreenTest::topScreen() const {
  auto root = ui.window->rootViewController();
  if (const auto panel = std::dynamic_pointer_cast<PanelController>(root))
    root = panel->childViewControllers().empty() ? nullptr : panel->childViewControllers().front();
  const auto navigation = std::dynamic_pointer_cast<VELUINavigationController>(root);
  return navigation ? navigation->topController() : root;
}

void FakeDeviceScreenTest::launchToVerifiedIntro() {
  app->applicationDidFinishLaunching({});
  const auto intro = top<SetupDeviceIntroViewController>();
  ASSERT_NE(intro, nullptr);
  ASSERT_TRUE(drive([&] { return intro->hasLoadedDeviceInfo(); }));
  run(1);
}

void FakeDeviceScreenTest::reachNetworks() {
  launchToVerifiedIntro();
  // Read after the launch, because the factory has a session only once the app has asked for one.
  const auto& session = factory->session;
  session->startSetCountryRequest("US");
  // Waits for the country before asking for networks, so the two requests do not overlap.
  ASSERT_TRUE(drive([&] { return session->countryCode().has_value(); }));
  session->rescanWiFiNetworks();
  ASSERT_TRUE(drive([&] { return session->wifiNetworks().has_value(); }));
}

std::size_t FakeDeviceScreenTest::requestsTo(const std::string& path) const {
  std::size_t count = 0;
  // Adds one for each exact match of the path, whatever the request's method.
  for (const auto& request : server.requests()) count += request.path == path;
  return count;
}

}  // namespace setupscreenstest
