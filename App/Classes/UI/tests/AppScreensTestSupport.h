#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/tests/HeldAnalyticsUploads.h"
#include "SetupLib/Source/SetupDeviceScanner.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELDialogView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace appscreenstest {

// The top-level screens the app delegate asks for: only their names matter here. Like the
// app's, they are platform screens too.
struct NamedScreen : platform::ViewController, AppViewController {
  explicit NamedScreen(std::string name) : name(std::move(name)) {}
  std::string name;
};

// A side panel that only holds its main screen.
struct NamedPanel : AppNavigationPanel {
  void setMainViewController(std::shared_ptr<AppViewController> controller) override {
    main = std::move(controller);
  }
  std::shared_ptr<AppUser> appUser() const override { return nullptr; }
  void showMainScreenAlone() override {}
  std::shared_ptr<AppViewController> main;
};

struct RecordingWindow : AppWindow {
  std::shared_ptr<AppViewController> rootViewController() const override { return root; }
  void setRootViewController(std::shared_ptr<AppViewController> controller, bool) override {
    root = std::move(controller);
  }
  void makeKeyAndVisible() override {}
  void cancelAlerts() override {}
  std::shared_ptr<AppViewController> root;
};

// Names every screen it builds; the side panel is the one a test hands it.
struct NamingScreenFactory : AppScreenFactory {
  std::shared_ptr<AppWindow> makeWindow() override { return window; }
  std::shared_ptr<AppSetupSession> makeSetupSession(SetupSession::Services) override {
    return nullptr;
  }
  std::shared_ptr<AppViewController> termsOfServiceScreen() override { return make("terms"); }
  std::shared_ptr<AppViewController> welcomeScreen() override { return make("welcome"); }
  std::shared_ptr<AppViewController> startupScreen() override { return make("startup"); }
  std::shared_ptr<AppViewController> setupIntroScreen(
      const std::shared_ptr<AppSetupSession>&) override {
    return make("intro");
  }
  std::shared_ptr<AppViewController> setupFinishedScreen(const std::shared_ptr<AppSetupSession>&,
                                                         int) override {
    return make("finished");
  }
  std::shared_ptr<AppViewController> deviceListScreen() override { return make("devices"); }
  std::shared_ptr<AppViewController> idleScreenHome(const std::optional<std::string>&) override {
    return make("home");
  }
  std::shared_ptr<AppViewController> webPage(const std::string& url) override {
    return make("web " + url);
  }
  std::shared_ptr<AppViewController> appSettingsScreen() override { return make("settings"); }
  void presentLostHotspotScreen(const std::shared_ptr<AppViewController>&,
                                const std::shared_ptr<AppSetupSession>&) override {
    built.push_back("lost hotspot");
  }
  std::shared_ptr<AppNavigationPanel> navigationPanel(
      std::shared_ptr<AppViewController> main) override {
    auto made = panel ? panel : std::make_shared<NamedPanel>();
    made->setMainViewController(std::move(main));
    return made;
  }

  std::shared_ptr<AppViewController> make(const std::string& name) {
    built.push_back(name);
    return std::make_shared<NamedScreen>(name);
  }

  std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
  std::shared_ptr<AppNavigationPanel> panel;
  std::vector<std::string> built;
};

// A set-up session that only holds its device, for screens that just read it.
struct DeviceOnlySession : AppSetupSession {
  std::shared_ptr<SetupPlixDevice> device() const override { return setupDevice; }
  int result() const override { return 0; }
  void endSession() override {}
  bool isApplyingSettings() const override { return false; }
  std::shared_ptr<SetupPlixDevice> setupDevice;
};

// A phone or tablet window with the app delegate installed on the shared application, its
// scanner kept off the network, and a driver.
class AppScreensTest : public ::testing::Test {
 protected:
  explicit AppScreensTest(platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : ui(std::move(profile)) {
    hideKeyboard();
    app = AppDelegate::create(
        {factory,
         wifi,
         defaults,
         SetupDeviceScanner::create("Kestrelbox/1.0", {"239.255.255.77", 9, "127.0.0.1"}),
         {},
         &center,
         platform::Url::parse("http://127.0.0.1:9/log"),
         routing});
    EXPECT_TRUE(apptestsupport::holdAnalyticsUploads(*app));
    platform::Application::shared()->setDelegate(app);
    // Launched: the terms are not accepted, so its window shows them.
    app->applicationDidFinishLaunching({});
    factory->built.clear();
  }

  ~AppScreensTest() override {
    auto& modals = VELModalWindowController::sharedController();
    for (const auto& modalView : modals.modalViewStack()) modalView->dismissWithCancelAction(true);
    ui.run(1);
    ui.window->setRootViewController(nullptr);
    platform::Application::shared()->setDelegate(nullptr);
    hideKeyboard();
  }

  // The keyboard is the process's: a test that brought it up takes it down.
  static void hideKeyboard() {
    const auto& screen = *platform::Screen::main();
    platform::Keyboard::hide(screen.bounds(), screen.idiom());
  }

  // The screen as root of a toolkit navigation controller in the window, appeared.
  std::shared_ptr<VELUINavigationController> showInNavigation(
      const std::shared_ptr<platform::ViewController>& screen) {
    auto navigation = VELUINavigationController::create(screen);
    show(navigation);
    return navigation;
  }
  void show(const std::shared_ptr<platform::ViewController>& root) {
    ui.window->setRootViewController(root);
    ui.run(1);
  }

  static std::shared_ptr<SetupPlixDevice> device(const std::string& name, const std::string& id,
                                                 const std::string& address = "10.0.0.5") {
    auto record = std::make_shared<SetupPlixDevice>(address);
    record->setFriendlyName(name);
    record->setDeviceID(id);
    return record;
  }
  const std::shared_ptr<SetupDeviceScanner>& scanner() const { return app->deviceManager(); }

  // The dialogs on screen, oldest first.
  static std::vector<std::shared_ptr<VELAlertView>> alerts() {
    std::vector<std::shared_ptr<VELAlertView>> shown;
    for (const auto& modal : VELModalWindowController::sharedController().modalViewStack()) {
      if (auto alert = std::dynamic_pointer_cast<VELAlertView>(modal)) shown.push_back(alert);
    }
    return shown;
  }
  static std::vector<std::string> alertTitles() {
    std::vector<std::string> titles;
    for (const auto& alert : alerts()) titles.push_back(alert->title());
    return titles;
  }

  // Presses the button of the newest dialog with that title.
  void pressAlertButton(const std::string& title) {
    ui.run(1);  // the dialog's entrance
    const auto shown = alerts();
    ASSERT_FALSE(shown.empty()) << title;
    for (const auto& action : shown.back()->dialogView()->actions()) {
      if (action.button->currentTitle() == title) {
        // The modal window is the process's: it may sit on an earlier test's screen.
        press(*action.button);
        ui.run(1);
        return;
      }
    }
    FAIL() << "no button " << title;
  }

  // A control's tap, wherever it is scrolled.
  static void press(platform::Control& control) {
    control.sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  }

  kbtest::UiWindowTestEnvironment ui;
  platform::NotificationCenter center;
  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<NamingScreenFactory> factory = std::make_shared<NamingScreenFactory>();
  std::shared_ptr<AppDelegate> app;
  platform::UiDriver driver;
};

}  // namespace appscreenstest
