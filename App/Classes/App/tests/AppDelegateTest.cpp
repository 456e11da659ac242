#include "App/Classes/App/AppDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "SDK/Framework/Classes/PLXLogger.h"
#include "SetupLib/Source/PlixLogger.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Uuid.h"
#include "platform/ui/Application.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "toolbox/VXTLogger.h"

namespace {

using Strings = std::vector<std::string>;

// A screen named after what the factory built.
struct Screen : AppViewController {
  explicit Screen(std::string name) : name(std::move(name)) {}
  std::shared_ptr<AppViewController> presentedViewController() const override { return presented; }
  std::string name;
  std::shared_ptr<AppViewController> presented;
};

// Dismissed, it leaves the screen it covered, as the real one does once its delay has passed.
struct LostHotspot : LostHotspotScreen {
  void dismissWithDelay() override {
    ++dismissals;
    if (const auto screen = over.lock()) screen->presented.reset();
  }
  int dismissals = 0;
  std::weak_ptr<Screen> over;
};

struct Panel : AppNavigationPanel {
  explicit Panel(std::shared_ptr<AppViewController> main) : main(std::move(main)) {}
  void setMainViewController(std::shared_ptr<AppViewController> controller) override {
    main = std::move(controller);
  }
  std::shared_ptr<AppUser> appUser() const override { return user; }
  std::shared_ptr<AppViewController> presentedViewController() const override { return presented; }
  void showMainScreenAlone() override {
    presented.reset();
    ++aloneShowings;
  }
  std::shared_ptr<AppViewController> main;
  std::shared_ptr<AppUser> user;
  int aloneShowings = 0;
  std::shared_ptr<AppViewController> presented;
};

struct Session : AppSetupSession {
  std::shared_ptr<SetupPlixDevice> device() const override { return setupDevice; }
  int result() const override { return setupResult; }
  void endSession() override { ended = true; }
  bool isApplyingSettings() const override { return applying; }
  std::shared_ptr<SetupPlixDevice> setupDevice;
  int setupResult = 0;
  bool ended = false;
  bool applying = false;
};

struct Window : AppWindow {
  std::shared_ptr<AppViewController> rootViewController() const override { return root; }
  void setRootViewController(std::shared_ptr<AppViewController> controller,
                             bool animated) override {
    root = std::move(controller);
    animations.push_back(animated);
    if (auto shown = std::exchange(onShow, nullptr)) shown();
  }
  void makeKeyAndVisible() override { visible = true; }
  void cancelAlerts() override { ++alertCancels; }
  std::shared_ptr<AppViewController> root;
  int alertCancels = 0;
  std::vector<bool> animations;
  bool visible = false;
  // Runs once when the next root is in place, as a screen that appears.
  std::function<void()> onShow;
};

// Builds named screens and records each build.
struct Factory : AppScreenFactory {
  std::shared_ptr<AppWindow> makeWindow() override { return window; }
  std::shared_ptr<AppSetupSession> makeSetupSession(SetupSession::Services services) override {
    sessionServices.push_back(std::move(services));
    sessions.push_back(std::make_shared<Session>());
    return sessions.back();
  }
  std::shared_ptr<AppViewController> termsOfServiceScreen() override { return make("terms"); }
  std::shared_ptr<AppViewController> welcomeScreen() override { return make("welcome"); }
  std::shared_ptr<AppViewController> startupScreen() override { return make("startup"); }
  std::shared_ptr<AppViewController> setupIntroScreen(
      const std::shared_ptr<AppSetupSession>&) override {
    return make("intro");
  }
  std::shared_ptr<AppViewController> setupFinishedScreen(const std::shared_ptr<AppSetupSession>&,
                                                         int result) override {
    return make("finished " + std::to_string(result));
  }
  std::shared_ptr<AppViewController> deviceListScreen() override { return make("devices"); }
  std::shared_ptr<AppViewController> idleScreenHome(
      const std::optional<std::string>& url) override {
    return make("home " + url.value_or("-"));
  }
  std::shared_ptr<AppViewController> webPage(const std::string& url) override {
    return make("web " + url);
  }
  std::shared_ptr<AppViewController> appSettingsScreen() override { return make("settings"); }
  void presentLostHotspotScreen(const std::shared_ptr<AppViewController>& root,
                                const std::shared_ptr<AppSetupSession>&) override {
    built.push_back("lost hotspot");
    if (const auto screen = std::dynamic_pointer_cast<Screen>(root)) {
      auto lost = std::make_shared<LostHotspot>();
      lost->over = screen;
      screen->presented = std::move(lost);
    }
  }
  std::shared_ptr<AppNavigationPanel> navigationPanel(
      std::shared_ptr<AppViewController> main) override {
    built.push_back("panel");
    auto panel = std::make_shared<Panel>(std::move(main));
    panel->user = AppUser::create(nullptr, defaults, service);
    return panel;
  }

  std::shared_ptr<AppViewController> make(const std::string& name) {
    built.push_back(name);
    return std::make_shared<Screen>(name);
  }

  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::vector<std::shared_ptr<Session>> sessions;
  std::vector<SetupSession::Services> sessionServices;
  Strings built;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<SSOService> service;
};

class AppDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    factory->defaults = defaults;
    factory->service = SSOService::create(AppUser::makeConfiguration(nullptr));
    delegate = AppDelegate::create(
        {factory, wifi, defaults,
         SetupDeviceScanner::create("Kestrelbox/1.0", {"239.255.255.77", 9, "127.0.0.1"}),
         [this] { ++terminations; }, &center,
         platform::Url::parse("http://127.0.0.1:9/plix/kestrelbox/log"), routing});
  }

  // A fresh app for the next case of a table.
  void reset() {
    defaults = std::make_shared<platform::UserDefaults>("");
    wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
    factory = std::make_shared<Factory>();
    SetUp();
  }
  // A fresh app started on the hotspot with the terms agreed, its set-up at the stage given.
  std::shared_ptr<Session> restartSettingUp(bool applying, int result) {
    reset();
    setTermsAccepted(true);
    setOnHotspot(true);
    delegate->applicationDidFinishLaunching({});
    const auto session = factory->sessions.back();
    session->applying = applying;
    session->setupResult = result;
    return session;
  }
  void setTermsAccepted(bool accepted) {
    defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, accepted);
  }
  void setOnHotspot(bool onHotspot, const std::string& ssid = "Living Room") {
    wifi->setNetwork(
        "wlan0", platform::WifiNetworkInfo{onHotspot ? ssid : "Home",
                                           onHotspot ? "fa:8f:ca:00:12:ab" : "10:20:30:40:50:60"});
  }
  // What the window shows: the screen, or "panel/<main screen>".
  std::string shown() const {
    const auto root = factory->window->root;
    if (const auto panel = std::dynamic_pointer_cast<Panel>(root))
      return "panel/" + std::static_pointer_cast<Screen>(panel->main)->name;
    return root ? std::static_pointer_cast<Screen>(root)->name : "nothing";
  }

  platform::NotificationCenter center;
  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<Factory> factory = std::make_shared<Factory>();
  std::shared_ptr<AppDelegate> delegate;
  int terminations = 0;
};

TEST_F(AppDelegateTest, LaunchChoosesTheFirstScreen) {
  struct Case {
    const char* name;
    bool termsAccepted;
    bool onHotspot;
    bool seenWelcome;
    std::optional<std::string> url;
    std::int32_t state;
    std::string shown;
  };
  const Case cases[] = {
      {"terms first, even on a hotspot", false, true, false, {}, 1, "terms"},
      {"terms first off a hotspot", false, false, true, {}, 1, "terms"},
      {"hotspot with accepted terms", true, true, false, {}, 3, "intro"},
      {"welcome once", true, false, false, {}, 2, "welcome"},
      {"start screen", true, false, true, {}, 2, "panel/startup"},
      {"launch URL before the terms", false, true, false, "kb://open", 6, "panel/home -"},
      {"launch URL with x-source", true, false, true, "kb://x-callback-url/open?x-source=Maps", 6,
       "panel/home kb://x-callback-url/open?x-source=Maps"},
      {"launch URL with a callback", true, false, true, "kb://open?callback=veltraapp://done", 6,
       "panel/home kb://open?callback=veltraapp://done"},
      {"launch URL with an empty x-source", true, false, true, "kb://open?x-source=", 6,
       "panel/home -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    setTermsAccepted(c.termsAccepted);
    setOnHotspot(c.onHotspot);
    defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, c.seenWelcome);
    EXPECT_TRUE(delegate->applicationDidFinishLaunching({c.url, {}, {}}));
    EXPECT_EQ(delegate->appState(), c.state);
    EXPECT_EQ(shown(), c.shown);
    // The first screen is set without animation.
    EXPECT_EQ(factory->window->animations, std::vector<bool>{false});
    EXPECT_TRUE(factory->window->visible);
    EXPECT_EQ(delegate->setupSession() != nullptr, c.state == 3);
    // A launch URL starts the device scan.
    EXPECT_EQ(delegate->deviceManager()->isScanning(), c.url.has_value());
    delegate->deviceManager()->stopScan();
  }
}

TEST_F(AppDelegateTest, ForegroundAndBackgroundFollowTheHotspot) {
  platform::ScopedManualClock clock;
  struct Case {
    const char* name;
    bool startOnHotspot;
    bool foregroundOnHotspot;
    std::int32_t state;
    bool keepsSession;
    bool scans;
    int setupSessions;
    bool cancelled = false;  // the intro lost the device and cancelled the session
  };
  const Case cases[] = {
      {"in set-up, still on the hotspot", true, true, 3, true, false, 1},
      {"in set-up, off every hotspot", true, false, 2, false, true, 1},
      {"outside set-up, joined a hotspot", false, true, 3, true, false, 1},
      {"outside set-up, off hotspots", false, false, 2, false, true, 0},
      {"in a cancelled set-up, back on the hotspot", true, true, 3, true, false, 2, true},
      {"in a cancelled set-up, off every hotspot", true, false, 2, false, true, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    setTermsAccepted(true);
    defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
    setOnHotspot(c.startOnHotspot);
    delegate->applicationDidFinishLaunching({});
    if (c.cancelled) delegate->cancelSetupSession();
    const auto firstSession = delegate->setupSession();

    platform::ApplicationLifecycle lifecycle(center);
    lifecycle.enterBackground();
    EXPECT_FALSE(delegate->deviceManager()->isScanning());
    setOnHotspot(c.foregroundOnHotspot);
    lifecycle.enterForeground();
    // A set-up off every hotspot is dropped after a second look.
    platform::RunLoop::main().runFor(WorldEventRules::kSecondLookDelay);

    EXPECT_EQ(delegate->appState(), c.state);
    EXPECT_EQ(delegate->setupSession() != nullptr, c.keepsSession);
    if (c.startOnHotspot && c.keepsSession && !c.cancelled) {
      EXPECT_EQ(delegate->setupSession(), firstSession);
    }
    EXPECT_EQ(delegate->deviceManager()->isScanning(), c.scans);
    EXPECT_EQ(factory->sessions.size(), static_cast<std::size_t>(c.setupSessions));
    delegate->deviceManager()->stopScan();
  }
}

TEST_F(AppDelegateTest, ForegroundDismissesTheLostHotspotScreenOnlyOnTheSessionsHotspot) {
  setTermsAccepted(true);
  setOnHotspot(true, "Living Room");
  delegate->applicationDidFinishLaunching({});
  auto session = factory->sessions.back();
  session->setupDevice = std::make_shared<SetupPlixDevice>("192.168.255.249");
  session->setupDevice->setFriendlyName("Living Room");
  const auto lost = std::make_shared<LostHotspot>();
  std::static_pointer_cast<Screen>(factory->window->root)->presented = lost;

  setOnHotspot(true, "Kitchen");
  delegate->applicationWillEnterForeground();
  EXPECT_EQ(lost->dismissals, 0);
  setOnHotspot(true, "Living Room");
  delegate->applicationWillEnterForeground();
  EXPECT_EQ(lost->dismissals, 1);
  EXPECT_EQ(delegate->setupSession(), session);
}

// Where the app stands when the computer's Wi-Fi link changes.
enum class Start {
  kTerms,
  kStartup,
  kDeviceList,
  kSetup,            // the device has told its name
  kSetupBeforeName,  // the intro still waits for the device's info
  kLostHotspot,      // the lost-hotspot screen over the set-up, session kept
  kCancelled,        // the intro's lost-hotspot screen, session cancelled
  kSaving,           // "Set up" pressed: the device takes its settings
  kEnd,              // the end screen
};

const platform::WifiNetworkInfo kDevicesHotspot{"Living Room", "fa:8f:ca:00:12:ab"};
const platform::WifiNetworkInfo kOtherHotspot{"Kitchen", "fa:8f:ca:00:34:cd"};
const platform::WifiNetworkInfo kHome{"Home", "10:20:30:40:50:60"};
const platform::WifiNetworkInfo kCafe{"Cafe", "10:20:30:40:50:70"};

class AppDelegateWifiTest : public AppDelegateTest {
 protected:
  // Launches and brings the app to the start; factory->built is cleared.
  void arrange(Start start) {
    reset();
    setTermsAccepted(start != Start::kTerms);
    defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
    const bool inSetup = start >= Start::kSetup;
    wifi->setNetwork("wlan0", inSetup ? kDevicesHotspot : kHome);
    delegate->applicationDidFinishLaunching({});
    if (start == Start::kDeviceList) delegate->transitionToAppState(5);
    if (inSetup) {
      session = factory->sessions.back();
      if (start != Start::kSetupBeforeName) {
        session->setupDevice = std::make_shared<SetupPlixDevice>("192.168.255.249");
        session->setupDevice->setFriendlyName(kDevicesHotspot.ssid);
      }
    }
    if (start == Start::kLostHotspot || start == Start::kCancelled) {
      lost = std::make_shared<LostHotspot>();
      const auto screen = std::static_pointer_cast<Screen>(factory->window->root);
      lost->over = screen;
      screen->presented = lost;
    }
    if (start == Start::kCancelled) delegate->cancelSetupSession();
    if (start == Start::kSaving) session->applying = true;
    if (start == Start::kEnd) {
      session->setupResult = 1;
      delegate->transitionToAppState(4);
    }
    factory->built.clear();
  }

  // The screen that asks to join the hotspot again, while it covers the window's screen.
  std::shared_ptr<LostHotspot> lostShown() const {
    const auto root = std::dynamic_pointer_cast<Screen>(factory->window->root);
    return root ? std::dynamic_pointer_cast<LostHotspot>(root->presented) : nullptr;
  }

  std::shared_ptr<Session> session;
  std::shared_ptr<LostHotspot> lost;
};

TEST_F(AppDelegateWifiTest, AChangeOfTheWiFiLinkWhileTheAppRunsMovesItAsItsScreenExpects) {
  struct Case {
    const char* name;
    Start start;
    std::optional<platform::WifiNetworkInfo> joined;
    std::int32_t state;
    Strings built;
    bool keepsSession = false;
    int dismissals = 0;
  };
  const Case cases[] = {
      {"start screen, joined the hotspot", Start::kStartup, kDevicesHotspot, 3, {"intro"}},
      {"start screen, joined another network", Start::kStartup, kCafe, 2, {}},
      {"start screen, left every network", Start::kStartup, std::nullopt, 2, {}},
      {"device list, joined a hotspot", Start::kDeviceList, kOtherHotspot, 3, {"intro"}},
      {"device list, joined another network", Start::kDeviceList, kCafe, 5, {}},
      {"terms, joined the hotspot", Start::kTerms, kDevicesHotspot, 1, {}},
      {"set-up, left the hotspot", Start::kSetup, std::nullopt, 3, {"lost hotspot"}, true},
      {"set-up, joined the home network", Start::kSetup, kHome, 3, {"lost hotspot"}, true},
      {"set-up, left before the device's info", Start::kSetupBeforeName, kHome, 3, {}, true},
      {"set-up, moved to another hotspot", Start::kSetup, kOtherHotspot, 3, {}, true},
      {"lost hotspot, back on it", Start::kLostHotspot, kDevicesHotspot, 3, {}, true, 1},
      {"lost hotspot, on another's hotspot", Start::kLostHotspot, kOtherHotspot, 3, {}, true},
      {"lost hotspot, joined another network", Start::kLostHotspot, kCafe, 3, {}, true},
      {"cancelled set-up, back on the hotspot", Start::kCancelled, kDevicesHotspot, 3, {"intro"}},
      {"cancelled set-up, joined another network", Start::kCancelled, kCafe, 3, {}},
      {"saving, left the hotspot", Start::kSaving, std::nullopt, 3, {}, true},
      {"saving, joined the home network", Start::kSaving, kHome, 3, {}, true},
      {"end screen, joined the home network", Start::kEnd, kHome, 4, {}},
      {"end screen, joined a hotspot", Start::kEnd, kDevicesHotspot, 4, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    arrange(c.start);
    wifi->setNetwork("wlan0", c.joined);
    delegate->wifiNetworksDidChange();

    EXPECT_EQ(delegate->appState(), c.state);
    EXPECT_EQ(factory->built, c.built);
    if (session) {
      EXPECT_EQ(delegate->setupSession() == session, c.keepsSession);
    }
    EXPECT_EQ(lost ? lost->dismissals : 0, c.dismissals);
    delegate->deviceManager()->stopScan();
    session.reset();
    lost.reset();
  }
}

// The help that asks to join a device's hotspot gives way to the set-up when it comes into view
// with the link on a hotspot already: joined while the end of a set-up showed, which does not
// follow the link, no change is left to start the set-up from the list or its help.
TEST_F(AppDelegateWifiTest, TheJoinHelpGivesWayToTheSetUpWhenTheLinkIsOnAHotspotAlready) {
  struct Case {
    const char* name;
    Start start;
    std::optional<platform::WifiNetworkInfo> link;
    std::int32_t state;
    Strings built;
  };
  const Case cases[] = {
      {"after a set-up, on the device's hotspot", Start::kEnd, kDevicesHotspot, 3, {"intro"}},
      {"after a set-up, on the home network", Start::kEnd, kHome, 5, {}},
      {"the list, joined before the next check", Start::kDeviceList, kOtherHotspot, 3, {"intro"}},
      {"the list, off every network", Start::kDeviceList, std::nullopt, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    arrange(c.start);
    wifi->setNetwork("wlan0", c.link);
    if (c.start == Start::kEnd) {
      // The end screen does not follow the link; the list it leads to starts from there.
      delegate->wifiNetworksDidChange();
      delegate->transitionToAppState(AppDelegate::kAppStateDeviceList);
      ASSERT_EQ(delegate->appState(), 5);
    }
    factory->built.clear();
    delegate->deviceManager()->startScan();

    delegate->joinHelpDidAppear();
    EXPECT_EQ(delegate->appState(), c.state);
    EXPECT_EQ(factory->built, c.built);
    // The device scan stops for the set-up, as on any join from the list.
    EXPECT_EQ(delegate->deviceManager()->isScanning(), c.state == 5);
    delegate->deviceManager()->stopScan();
    session.reset();
  }
}

// The link is asked every few seconds while the app runs in the foreground, and at once when the
// user comes back to the window; the same network asked again changes nothing.
TEST_F(AppDelegateWifiTest, TheLinkIsAskedEveryFewSecondsAndWhenTheUserComesBack) {
  platform::ScopedManualClock clock;
  auto& loop = platform::RunLoop::main();
  arrange(Start::kStartup);
  platform::ApplicationLifecycle lifecycle(center);

  wifi->setNetwork("wlan0", kDevicesHotspot);
  loop.runFor(platform::WifiNetworkMonitor::kDefaultInterval / 2);
  EXPECT_EQ(delegate->appState(), 2);
  loop.runFor(platform::WifiNetworkMonitor::kDefaultInterval);
  EXPECT_EQ(delegate->appState(), 3);

  // Asked again on the same network, or coming back to it: nothing is rebuilt.
  factory->built.clear();
  loop.runFor(10);
  lifecycle.becomeActive();
  EXPECT_TRUE(factory->built.empty());

  // Minimised, the app asks nothing; its return to the foreground answers for the change.
  lifecycle.enterBackground();
  wifi->setNetwork("wlan0", kHome);
  loop.runFor(10);
  EXPECT_EQ(delegate->appState(), 3);
  lifecycle.enterForeground();
  loop.runFor(WorldEventRules::kSecondLookDelay);
  EXPECT_EQ(delegate->appState(), 2);
  factory->built.clear();
  loop.runFor(10);
  EXPECT_TRUE(factory->built.empty());

  // The user comes back to the window after joining the hotspot: no wait for the next check.
  wifi->setNetwork("wlan0", kDevicesHotspot);
  lifecycle.becomeActive();
  EXPECT_EQ(delegate->appState(), 3);
  delegate->deviceManager()->stopScan();
}

// How the user comes back to the app.
enum class Return {
  kRestored,  // minimised, then restored: back to the foreground, the window in use again
  kRestoredWithoutTheKeys,  // restored where nothing gives the window the keys back
  kWindow,                  // another window had the keys, then the app's window again
  kEscape,                  // Escape on the lost-hotspot screen
};

// Coming back to the app off every hotspot gives the way out that a phone gives: the set-up
// dropped, the start screen shown. Until then the set-up asks at once to join the hotspot again,
// also when the link left it while the window was minimised. A join to the hotspot that
// completes a few seconds later keeps it, and from "Set up" to the result nothing of this takes
// the set-up away.
TEST_F(AppDelegateWifiTest, ComingBackOffEveryHotspotDropsTheSetUpAfterASecondLook) {
  platform::ScopedManualClock clock;
  auto& loop = platform::RunLoop::main();
  using Link = std::optional<platform::WifiNetworkInfo>;
  struct Case {
    const char* name;
    Start start;
    Return how;
    Link now;    // the link as the user comes back
    Link later;  // a few seconds later
    std::int32_t state;
    bool keepsSession;
    bool scans;
    // "Connection lost" shown as the user comes back.
    bool asksToRejoin;
    // "Connection lost" taken away by the join.
    bool rejoined = false;
  };
  const Case cases[] = {
      {"set-up, back to the window on the hotspot", Start::kSetup, Return::kWindow, kDevicesHotspot,
       kDevicesHotspot, 3, true, false, false},
      {"set-up, back to the window off every hotspot", Start::kSetup, Return::kWindow, std::nullopt,
       std::nullopt, 2, false, true, true},
      {"set-up, back to the window on the home network", Start::kSetup, Return::kWindow, kHome,
       kHome, 2, false, true, true},
      {"set-up, restored off every hotspot", Start::kSetup, Return::kRestored, std::nullopt,
       std::nullopt, 2, false, true, true},
      {"set-up, restored while the join completes", Start::kSetup, Return::kRestored, std::nullopt,
       kDevicesHotspot, 3, true, false, true, true},
      {"set-up, restored without the keys off every hotspot", Start::kSetup,
       Return::kRestoredWithoutTheKeys, std::nullopt, std::nullopt, 2, false, true, true},
      {"set-up, restored without the keys while the join completes", Start::kSetup,
       Return::kRestoredWithoutTheKeys, std::nullopt, kDevicesHotspot, 3, true, false, true, true},
      {"set-up, restored on the hotspot", Start::kSetup, Return::kRestored, kDevicesHotspot,
       kDevicesHotspot, 3, true, false, false},
      {"set-up before the device's info, restored off every hotspot", Start::kSetupBeforeName,
       Return::kRestored, kHome, kHome, 2, false, true, false},
      {"lost hotspot, back to the window while the join completes", Start::kLostHotspot,
       Return::kWindow, std::nullopt, kDevicesHotspot, 3, true, false, true, true},
      {"lost hotspot, back to the window off every hotspot", Start::kLostHotspot, Return::kWindow,
       std::nullopt, std::nullopt, 2, false, true, true},
      {"lost hotspot, restored off every hotspot", Start::kLostHotspot, Return::kRestored,
       std::nullopt, std::nullopt, 2, false, true, true},
      {"lost hotspot, Escape off every hotspot", Start::kLostHotspot, Return::kEscape, std::nullopt,
       std::nullopt, 2, false, true, false},
      {"cancelled set-up, back to the window off every hotspot", Start::kCancelled, Return::kWindow,
       kHome, kHome, 2, false, true, true},
      {"saving, restored off every hotspot", Start::kSaving, Return::kRestored, std::nullopt, kHome,
       3, true, false, false},
      {"saving, back to the window off every hotspot", Start::kSaving, Return::kWindow,
       std::nullopt, std::nullopt, 3, true, false, false},
      {"end screen, restored on the home network", Start::kEnd, Return::kRestored, kHome, kHome, 4,
       false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    arrange(c.start);
    platform::ApplicationLifecycle lifecycle(center);
    if (c.how == Return::kRestored || c.how == Return::kRestoredWithoutTheKeys)
      lifecycle.enterBackground();
    wifi->setNetwork("wlan0", c.now);
    const int statesBefore = static_cast<int>(factory->window->animations.size());
    const int cancelsBefore = factory->window->alertCancels;
    switch (c.how) {
      case Return::kRestored:
        lifecycle.enterForeground();
        lifecycle.becomeActive();
        break;
      case Return::kRestoredWithoutTheKeys:
        lifecycle.enterForeground();
        break;
      case Return::kWindow:
        lifecycle.becomeActive();
        break;
      case Return::kEscape:
        delegate->lostHotspotScreenWasCancelled();
        break;
    }
    // Escape answers at once; a return waits for the join the user may have chosen, and asks
    // for it meanwhile.
    if (c.how != Return::kEscape) {
      EXPECT_EQ(delegate->appState(), c.start == Start::kEnd ? 4 : 3);
      EXPECT_EQ(factory->window->alertCancels, cancelsBefore);
      EXPECT_EQ(lostShown() != nullptr, c.asksToRejoin);
    }
    loop.runFor(WorldEventRules::kSecondLookDelay / 2);
    const auto asking = lostShown();
    EXPECT_EQ(asking != nullptr, c.asksToRejoin);
    wifi->setNetwork("wlan0", c.later);
    loop.runFor(WorldEventRules::kSecondLookDelay + platform::WifiNetworkMonitor::kDefaultInterval);

    EXPECT_EQ(delegate->appState(), c.state);
    if (session) {
      EXPECT_EQ(delegate->setupSession() == session, c.keepsSession);
    }
    EXPECT_EQ(delegate->deviceManager()->isScanning(), c.scans);
    EXPECT_EQ(asking ? asking->dismissals : 0, c.rejoined ? 1 : 0);
    // Only the screens that the app took away by itself took their alerts with them.
    const bool replaced = static_cast<int>(factory->window->animations.size()) != statesBefore;
    EXPECT_EQ(factory->window->alertCancels - cancelsBefore, replaced ? 1 : 0);
    EXPECT_EQ(replaced, c.state != (c.start == Start::kEnd ? 4 : 3));
    if (c.start == Start::kSaving) {
      // The set-up kept ends as it would have.
      session->setupResult = 1;
      delegate->transitionToAppState(AppDelegate::kAppStateSetupFinished);
      EXPECT_EQ(shown(), "panel/finished 1");
    }
    delegate->deviceManager()->stopScan();
    session.reset();
    lost.reset();
  }
}

// A second look belongs to the return that asked for it: a join that reaches the hotspot ends it,
// so a later loss waits for the user as any loss does, and a later return gives the whole grace
// anew.
TEST_F(AppDelegateWifiTest, ASecondLookBelongsToTheReturnThatAskedForIt) {
  platform::ScopedManualClock clock;
  auto& loop = platform::RunLoop::main();
  using Link = std::optional<platform::WifiNetworkInfo>;
  // At a time (seconds after the first return): the user comes back to the window, the link
  // changes, or where the app stands is checked.
  struct Step {
    double at;
    enum { kBack, kLink, kExpect } what;
    Link link = std::nullopt;
    std::int32_t state = 3;
    bool keepsSession = true;
    bool lostShown = false;
  };
  struct Case {
    const char* name;
    Start start;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a join, then the hotspot lost again",
       Start::kLostHotspot,
       {{0, Step::kBack},
        {1, Step::kLink, kDevicesHotspot},
        {3, Step::kExpect},
        {3.5, Step::kLink, std::nullopt},
        {12, Step::kExpect, {}, 3, true, true},
        {13, Step::kLink, kDevicesHotspot},
        {16, Step::kExpect}}},
      {"back again while the join completes",
       Start::kSetup,
       {{0, Step::kBack},
        {4, Step::kBack},
        {7, Step::kLink, kDevicesHotspot},
        {20, Step::kExpect}}},
      {"back again, still off every hotspot",
       Start::kSetup,
       {{0, Step::kBack},
        {4, Step::kBack},
        {9.5, Step::kExpect, {}, 3, true, true},
        {10.5, Step::kExpect, {}, 2, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    arrange(c.start);
    platform::ApplicationLifecycle lifecycle(center);
    wifi->setNetwork("wlan0", std::nullopt);
    double now = 0;
    for (const auto& step : c.steps) {
      loop.runFor(step.at - now);
      now = step.at;
      SCOPED_TRACE(step.at);
      switch (step.what) {
        case Step::kBack:
          lifecycle.becomeActive();
          break;
        case Step::kLink:
          wifi->setNetwork("wlan0", step.link);
          break;
        case Step::kExpect:
          EXPECT_EQ(delegate->appState(), step.state);
          EXPECT_EQ(delegate->setupSession() == session, step.keepsSession);
          EXPECT_EQ(lostShown() != nullptr, step.lostShown);
          break;
      }
    }
    delegate->deviceManager()->stopScan();
    session.reset();
    lost.reset();
  }
}

TEST_F(AppDelegateTest, TransitionsRebuildOnlyWhenNeededAndKeepThePanel) {
  setTermsAccepted(true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  delegate->applicationDidFinishLaunching({});
  const auto panel = factory->window->root;
  const auto user = delegate->appUser();
  ASSERT_NE(user, nullptr);

  factory->built.clear();
  delegate->transitionToAppState(2);
  EXPECT_TRUE(factory->built.empty());
  for (const std::int32_t state : {5, 7, 8, 9, 6}) delegate->transitionToAppState(state);
  EXPECT_EQ(factory->built,
            (Strings{"devices", "web http://www.kestrelbox.example/learn",
                     "web http://www.kestrelbox.example/apps", "settings", "home -"}));
  EXPECT_EQ(factory->window->root, panel);
  EXPECT_EQ(delegate->appUser(), user);
  EXPECT_EQ(factory->window->animations, (std::vector<bool>{false, true, true, true, true, true}));

  // Set-up replaces the panel; what follows it makes a new panel with a new user.
  delegate->transitionToAppState(3, true);
  delegate->transitionToAppState(3, true);
  EXPECT_EQ(factory->sessions.size(), 2u);
  EXPECT_EQ(shown(), "intro");
  factory->sessions.back()->setupResult = 1;
  delegate->transitionToAppState(4);
  EXPECT_EQ(shown(), "panel/finished 1");
  EXPECT_NE(factory->window->root, panel);
  EXPECT_NE(delegate->appUser(), user);
  EXPECT_EQ(delegate->setupSession(), nullptr);
}

// The alerts over a screen belong to it: each screen the app replaces takes them with it, the
// idle-screen home that a launch URL opens anew as well; the first screen has none to take.
TEST_F(AppDelegateTest, EveryScreenTheAppReplacesTakesItsAlertsWithIt) {
  setTermsAccepted(true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  delegate->applicationDidFinishLaunching({});
  EXPECT_EQ(factory->window->alertCancels, 0);
  delegate->transitionToAppState(2);
  EXPECT_EQ(factory->window->alertCancels, 0);
  delegate->transitionToAppState(9);
  EXPECT_EQ(factory->window->alertCancels, 1);
  delegate->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                               std::nullopt);
  EXPECT_EQ(shown(), "panel/home kestrelbox://x-callback-url/open?x-source=Notes");
  EXPECT_EQ(factory->window->alertCancels, 2);
  delegate->applicationOpenURL("kestrelbox://home", std::nullopt, std::nullopt);
  EXPECT_EQ(factory->window->alertCancels, 3);
}

// Once the device is told its settings, a link waits for the set-up's end (the latest of them);
// before that, and once the set-up has a result or has failed, it opens at once.
TEST_F(AppDelegateTest, ALinkWaitsForTheSetUpThatRuns) {
  constexpr const char* kFirst = "kestrelbox://x-callback-url/open?x-source=Notes";
  constexpr const char* kLatest = "kestrelbox://x-callback-url/open?x-source=Mail";
  struct Case {
    const char* name;
    bool applying;
    int result;
    bool waits;
  };
  const Case cases[] = {
      {"before Set up", false, 0, false},
      {"while the device takes its settings", true, 0, true},
      {"once the set-up has its result", true, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto session = restartSettingUp(c.applying, c.result);
    delegate->applicationOpenURL(kFirst, std::nullopt, std::nullopt);
    delegate->applicationOpenURL(kLatest, std::nullopt, std::nullopt);
    EXPECT_EQ(delegate->hasHeldLaunchURL(), c.waits);
    if (c.waits) {
      EXPECT_EQ(shown(), "intro");
      EXPECT_EQ(delegate->setupSession(), session);
      EXPECT_EQ(factory->window->alertCancels, 0);
      delegate->tellSetupEnd(nullptr);
    }
    EXPECT_EQ(shown(), std::string("panel/home ") + kLatest);
    EXPECT_FALSE(delegate->hasHeldLaunchURL());
    EXPECT_EQ(delegate->setupSession(), nullptr);
    delegate->deviceManager()->stopScan();
  }
}

// Wherever else the app is sent while a link waits, the link's screen shows instead.
TEST_F(AppDelegateTest, AWaitingLinkTakesThePlaceOfAnyOtherMove) {
  setTermsAccepted(true);
  setOnHotspot(true);
  delegate->applicationDidFinishLaunching({});
  factory->sessions.back()->applying = true;
  delegate->applicationOpenURL("kestrelbox://x-callback-url/open?x-source=Notes", std::nullopt,
                               std::nullopt);
  delegate->transitionToInitialAppState();
  EXPECT_EQ(shown(), "panel/home kestrelbox://x-callback-url/open?x-source=Notes");
  EXPECT_FALSE(delegate->hasHeldLaunchURL());
  delegate->deviceManager()->stopScan();
}

// A set-up's end as a dialog tells it, counting what was shown.
struct SetupEnd : SetupEndMessage {
  void show() override {
    ++showings;
    shown = true;
  }
  bool isShown() const override { return shown; }
  int showings = 0;
  bool shown = false;
};

// A new start on another device or size waits, as a link does, once the device is told its
// settings (the latest one asked for): the set-up's end starts it, after that turn, and the end
// is told in the app it started, with the link that waited opened there; a move elsewhere
// meanwhile starts it too.
TEST_F(AppDelegateTest, ANewStartWaitsForTheSetUpThatRuns) {
  platform::ScopedManualClock clock;
  struct Case {
    const char* name;
    bool applying;
    int result;
    bool waits;
    bool withALink = false;
    bool movedElsewhere = false;
  };
  const Case cases[] = {
      {"before Set up", false, 0, false},
      {"while the device takes its settings", true, 0, true},
      {"with a link waiting too", true, 0, true, true},
      {"and the app sent elsewhere meanwhile", true, 0, true, false, true},
      {"once the set-up has its result", true, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto session = restartSettingUp(c.applying, c.result);
    // The app that the new start leaves is the shared application's (here the same one).
    platform::Application::shared()->setDelegate(delegate);
    Strings started;
    const auto askFor = [&](const std::string& device) {
      return delegate->deferStartAnew([&, device] { started.push_back(device + " " + shown()); });
    };
    if (c.withALink) delegate->applicationOpenURL("kestrelbox://home", std::nullopt, std::nullopt);
    EXPECT_EQ(askFor("pad"), c.waits);
    if (!c.waits) {
      EXPECT_FALSE(delegate->hasHeldStartAnew());
      platform::Application::shared()->setDelegate(nullptr);
      continue;
    }
    EXPECT_TRUE(askFor("375"));
    EXPECT_TRUE(delegate->hasHeldStartAnew());
    platform::RunLoop::main().runFor(1);
    EXPECT_TRUE(started.empty());
    // The set-up fails.
    session->applying = false;
    const auto end = std::make_shared<SetupEnd>();
    if (c.movedElsewhere)
      delegate->transitionToInitialAppState();
    else
      delegate->tellSetupEnd(end);
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(delegate->hasHeldStartAnew());
    EXPECT_FALSE(delegate->hasHeldLaunchURL());
    platform::RunLoop::main().runFor(1);
    // Started from the set-up's screen, with nothing told or opened before.
    EXPECT_EQ(started, Strings{"375 intro"});
    EXPECT_EQ(end->showings, c.movedElsewhere ? 0 : 1);
    EXPECT_EQ(shown(), c.withALink ? "panel/home -" : "intro");
    if (delegate->deviceManager()->isScanning()) delegate->deviceManager()->stopScan();
    platform::Application::shared()->setDelegate(nullptr);
  }
}

// The set-up's end stays told over the screen the app puts in place of the one it was told
// over (a link's), until the user closes it.
TEST_F(AppDelegateTest, TheSetUpsEndStaysToldOverTheNextScreen) {
  setTermsAccepted(true);
  setOnHotspot(true);
  delegate->applicationDidFinishLaunching({});
  const auto end = std::make_shared<SetupEnd>();
  delegate->tellSetupEnd(end);
  EXPECT_EQ(end->showings, 1);
  delegate->applicationOpenURL("kestrelbox://home", std::nullopt, std::nullopt);
  EXPECT_EQ(shown(), "panel/home -");
  EXPECT_EQ(factory->window->alertCancels, 1);
  EXPECT_EQ(end->showings, 2);
  end->shown = false;
  delegate->transitionToAppState(5);
  EXPECT_EQ(end->showings, 2);
  delegate->deviceManager()->stopScan();
}

// A link's screen shows alone: the panel that stays is closed and what it presented goes.
TEST_F(AppDelegateTest, ALinksScreenShowsAloneInThePanel) {
  setTermsAccepted(true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  delegate->applicationDidFinishLaunching({});
  delegate->transitionToAppState(5);
  const auto panel = std::dynamic_pointer_cast<Panel>(factory->window->root);
  ASSERT_NE(panel, nullptr);
  panel->presented = std::make_shared<Screen>("sign-in page");
  delegate->transitionToAppState(9);
  EXPECT_EQ(panel->aloneShowings, 0);
  delegate->applicationOpenURL("kestrelbox://home", std::nullopt, std::nullopt);
  EXPECT_EQ(factory->window->root, panel);
  EXPECT_EQ(panel->aloneShowings, 1);
  EXPECT_EQ(panel->presented, nullptr);
  delegate->deviceManager()->stopScan();
}

TEST_F(AppDelegateTest, WelcomeIsSkippedAfterTheTermsInTheSameProcess) {
  delegate->applicationDidFinishLaunching({});
  EXPECT_EQ(shown(), "terms");
  setTermsAccepted(true);
  delegate->transitionToInitialAppState();
  EXPECT_EQ(shown(), "panel/startup");
}

TEST_F(AppDelegateTest, CancelEndsTheSessionAndTerminationIsPassedOn) {
  setTermsAccepted(true);
  setOnHotspot(true);
  delegate->applicationDidFinishLaunching({});
  const auto session = factory->sessions.back();
  delegate->cancelSetupSession();
  EXPECT_TRUE(session->ended);
  EXPECT_EQ(delegate->setupSession(), nullptr);
  EXPECT_EQ(delegate->appState(), 3);

  platform::ApplicationLifecycle(center).terminate();
  EXPECT_EQ(terminations, 1);
}

TEST_F(AppDelegateTest, StartsTheAnalyticsLogWithTheAppAndPlatform) {
  const auto& log = delegate->analyticsLog();
  ASSERT_NE(log, nullptr);
  const auto& app = log->appContext().app();
  EXPECT_EQ(app.feature(), plxl::PLXLApp::Setup);
  EXPECT_EQ(app.version(), platform::Bundle::main().infoString("CFBundleVersion").value_or(""));
  const auto& platformRecord = log->appContext().platform();
  EXPECT_EQ(platformRecord.type(), plxl::PLXLPlatform::Ios);
  EXPECT_EQ(platformRecord.devicetype(), plxl::PLXLPlatform::Phone);
  EXPECT_EQ(platformRecord.version(), platform::DeviceInfo::current().systemVersion());

  // A fresh UUID per process start.
  EXPECT_TRUE(platform::Uuid::parse(log->sessionID()).has_value());
  const auto firstSession = log->sessionID();
  reset();
  EXPECT_NE(delegate->analyticsLog()->sessionID(), firstSession);

  const auto& writer = delegate->analyticsLogWriter();
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->analyticsLog(), delegate->analyticsLog());
  EXPECT_EQ(writer->userAgent(), delegate->userAgent());
  EXPECT_EQ(writer->serverURL().absoluteString(), "http://127.0.0.1:9/plix/kestrelbox/log");
}

TEST_F(AppDelegateTest, TheSetupSessionGetsTheAppsServices) {
  setTermsAccepted(true);
  setOnHotspot(true);
  delegate->applicationDidFinishLaunching({});
  ASSERT_EQ(factory->sessionServices.size(), 1u);
  const auto& services = factory->sessionServices.back();
  EXPECT_EQ(services.analyticsLog, delegate->analyticsLog());
  EXPECT_EQ(services.userAgent, delegate->userAgent());
  EXPECT_EQ(services.deviceManager, delegate->deviceManager());
  EXPECT_EQ(services.hotspot, delegate->hotspotDetector());
  EXPECT_EQ(services.routing, routing);
  EXPECT_EQ(services.deviceAddress, SetupHotspotDetector::kHotspotDeviceAddress);
}

// Keeps the lines the shared logger writes, with their levels.
struct RecordingWriter : VXTLogWriter {
  void logMessage(const std::string& message, VXTLoggerLevel level) override {
    lines.emplace_back(message, level);
  }
  std::vector<std::pair<std::string, VXTLoggerLevel>> lines;
};

TEST_F(AppDelegateTest, LibraryLogLinesGoToTheAppLoggerAtDebugLevel) {
  const auto previous = VXTLogger::sharedLogger();
  const auto recorder = std::make_shared<RecordingWriter>();
  VXTLogger::setSharedLogger(VXTLogger::loggerWithWriter(recorder, nullptr, nullptr));

  PLXLogger::sharedInstance().logFromFunction("PLXDeviceManager::connect", "to %@:%d", "tv", 8009);
  PlixLogger::sharedInstance().logFromFunction("SetupSession::beginSession", "100%% %@", "ready");
  const std::vector<std::pair<std::string, VXTLoggerLevel>> expected{
      {"to tv:8009", kVXTLoggerLevelDebug}, {"100% ready", kVXTLoggerLevelDebug}};
  EXPECT_EQ(recorder->lines, expected);

  // The loggers don't keep the app alive, and stop forwarding once it is gone.
  const std::weak_ptr<AppDelegate> weakDelegate = delegate;
  delegate.reset();
  EXPECT_TRUE(weakDelegate.expired());
  EXPECT_EQ(PLXLogger::sharedInstance().delegate(), nullptr);
  EXPECT_EQ(PlixLogger::sharedInstance().delegate(), nullptr);
  PLXLogger::sharedInstance().logFromFunction("f", "late");
  EXPECT_EQ(recorder->lines.size(), 2u);

  VXTLogger::setSharedLogger(previous);
}

TEST_F(AppDelegateTest, ProgrammingErrorsStop) {
  setTermsAccepted(true);
  delegate->applicationDidFinishLaunching({});
  EXPECT_DEATH(delegate->transitionToAppState(10), "Unknown app state: 10");
  EXPECT_DEATH(delegate->transitionToAppState(4), "Setup session shouldn't be nil");
  setOnHotspot(true);
  delegate->transitionToAppState(3);
  EXPECT_DEATH(delegate->transitionToAppState(4), "Setup should be completed before calling this");
}

TEST_F(AppDelegateTest, ScreensReachTheDelegateThroughTheSharedApplication) {
  kbtest::UiTestEnvironment ui;
  EXPECT_EQ(AppDelegate::shared(), nullptr);
  platform::Application::shared()->setDelegate(delegate);
  EXPECT_EQ(AppDelegate::shared(), delegate);
}

TEST_F(AppDelegateTest, AScreenThatMovesTheAppOnAsItAppearsHasTheLastWord) {
  setTermsAccepted(true);
  defaults->setBool(AppDelegate::kHasSeenWelcomeScreenKey, true);
  factory->window->onShow = [this] {
    delegate->transitionToAppState(AppDelegate::kAppStateDeviceList);
  };
  delegate->applicationDidFinishLaunching({});
  EXPECT_EQ(delegate->appState(), AppDelegate::kAppStateDeviceList);
  EXPECT_EQ(shown(), "panel/devices");
}

}  // namespace
