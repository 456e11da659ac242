#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/App/SetupSession.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace setupscreenstest {

// A top-level screen as the app delegate sees it: the platform controller that shows it.
struct Screen : AppViewController {
  Screen(std::string name, std::shared_ptr<platform::ViewController> controller)
      : name(std::move(name)), controller(std::move(controller)) {}
  std::shared_ptr<AppViewController> presentedViewController() const override;
  std::string name;
  std::shared_ptr<platform::ViewController> controller;
};

// The side panel: shows its main screen and takes the side-panel button's action.
class PanelController : public platform::ViewController {
 public:
  void show(const std::shared_ptr<platform::ViewController>& main);
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;
  int navButtonTaps = 0;

 private:
  std::shared_ptr<platform::ViewController> main_;
};

// The app program in small: the app delegate's states become real screens of this library in
// the test window (other states become named empty screens), and what was built is recorded.
class ScreenFactory : public AppScreenFactory {
 public:
  ScreenFactory(std::shared_ptr<platform::Window> window, std::string deviceAddress,
                std::shared_ptr<platform::RoutingSource> routing);

  std::shared_ptr<AppWindow> makeWindow() override;
  std::shared_ptr<AppSetupSession> makeSetupSession(SetupSession::Services services) override;
  std::shared_ptr<AppViewController> termsOfServiceScreen() override;
  std::shared_ptr<AppViewController> welcomeScreen() override { return named("welcome"); }
  std::shared_ptr<AppViewController> startupScreen() override;
  std::shared_ptr<AppViewController> setupIntroScreen(
      const std::shared_ptr<AppSetupSession>& session) override;
  std::shared_ptr<AppViewController> setupFinishedScreen(
      const std::shared_ptr<AppSetupSession>& session, int result) override;
  std::shared_ptr<AppViewController> deviceListScreen() override { return named("devices"); }
  std::shared_ptr<AppViewController> idleScreenHome(const std::optional<std::string>&) override {
    return named("home");
  }
  std::shared_ptr<AppViewController> webPage(const std::string&) override { return named("web"); }
  std::shared_ptr<AppViewController> appSettingsScreen() override { return named("settings"); }
  void presentLostHotspotScreen(const std::shared_ptr<AppViewController>& setupRoot,
                                const std::shared_ptr<AppSetupSession>& session) override;
  std::shared_ptr<AppNavigationPanel> navigationPanel(
      std::shared_ptr<AppViewController> main) override;

  std::shared_ptr<Screen> named(const std::string& name,
                                std::shared_ptr<platform::ViewController> controller = nullptr);

  std::vector<std::string> built;
  std::shared_ptr<SetupSession> session;
  std::shared_ptr<PanelController> panel;

 private:
  std::shared_ptr<platform::Window> window_;
  std::string deviceAddress_;
  std::shared_ptr<platform::RoutingSource> routing_;
};

// A phone (or tablet) window with the app delegate on the shared application, the phone on a
// device's hotspot, terms accepted, and a driver.
class ScreenTest : public ::testing::Test {
 protected:
  explicit ScreenTest(platform::PlatformProfile profile = platform::PlatformProfile::phone(),
                      std::string deviceAddress = "127.0.0.1",
                      SSDPSearchEndpoint endpoint = {"239.255.255.77", 9, "127.0.0.1"});
  ~ScreenTest() override;

  void setOnHotspot(bool onHotspot);
  // Shows the controller as the root of a toolkit navigation controller in the window.
  std::shared_ptr<VELUINavigationController> show(
      const std::shared_ptr<platform::ViewController>& controller);
  // A session that talks to nothing (its device is at an address nobody answers).
  std::shared_ptr<SetupSession> idleSession();
  void run(double seconds = 1) { ui.run(seconds); }
  // The dialog on top of the modal window, if any.
  std::shared_ptr<VELAlertView> shownAlert() const;
  // Taps the view with the accessibility identifier; fails the test when it is missing.
  void tap(const std::string& identifier);
  void tapText(const std::string& text);
  std::shared_ptr<platform::ViewController> topPresented() const;
  // Dismisses every dialog.
  void dismissAlerts();
  // The events logged, in order (no upload takes them: see holdAnalyticsUploads).
  std::vector<plxl::PLXLEvent> loggedEvents() const;

  kbtest::UiWindowTestEnvironment ui;
  platform::UiDriver driver;
  std::shared_ptr<platform::UserDefaults> previousDefaults;
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  std::shared_ptr<SetupDeviceScanner> scanner;
  std::shared_ptr<ScreenFactory> factory;
  std::shared_ptr<AppDelegate> app;
};

}  // namespace setupscreenstest

#include "tests/fixtures/TestHttpServer.h"

namespace setupscreenstest {

// The phone's Wi-Fi link on a device's hotspot subnet.
platform::RoutingTable hotspotLan();

// The device's set-up API as scripted replies on port 8008 of a loopback address of its own.
struct FakeDeviceServer {
  FakeDeviceServer();
  kbtest::TestHttpServer server{kbtest::TestHttpServer::Transport::kPlain, 8008};
  // What the device reports.
  std::atomic<long> setupState{0};
  std::atomic<long> setupProtocolVersion{5};
  std::atomic<long> savedState{60};
  // The info request answers 500 while set.
  std::atomic<bool> infoFails{false};
};

// ScreenTest with the app's session talking to the scripted device: its info is signed with the
// test chain (so verification pins its key), it knows a WPA2 network "Home" and an open "Cafe",
// and accepts every change.
class FakeDeviceScreenTest : protected FakeDeviceServer, public ScreenTest {
 protected:
  explicit FakeDeviceScreenTest(
      platform::PlatformProfile profile = platform::PlatformProfile::phone());
  ~FakeDeviceScreenTest() override;

  // Moves the manual clock on in half seconds while the device answers on its own thread.
  bool drive(const std::function<bool()>& predicate, double simulatedSeconds = 90);
  // The top screen of the window's navigation controller (the panel's main one inside it).
  std::shared_ptr<platform::ViewController> topScreen() const;
  template <class T>
  std::shared_ptr<T> top() const {
    return std::dynamic_pointer_cast<T>(topScreen());
  }
  // Launches on the hotspot and waits for the intro to hold the verified info.
  void launchToVerifiedIntro();
  // The session then also has the device's networks and country "US".
  void reachNetworks();
  std::size_t requestsTo(const std::string& path) const;
};

}  // namespace setupscreenstest
