/*
 * Makes the app's real screens and hands them out as AppViewController, the type the rest of the
 * app passes around. A toolkit controller is wrapped by AppScreen on the way out, mostly inside a
 * navigation controller, and taken out again with AppScreen::controllerOf where a toolkit call
 * needs it. Screens that open the side panel get its button before they are wrapped. Set-up
 * sessions take a similar way: made here, passed around by their base type and cast back for the
 * set-up screens.
 */
#include "App/Classes/Main/AppMainScreenFactory.h"

#include <utility>

#include "App/Classes/App/SetupSession.h"
#include "App/Classes/Main/AppMainWindow.h"
#include "App/Classes/Main/AppScreen.h"
#include "App/Classes/Main/SidePanelBarButtonItem.h"
#include "App/Classes/UI/AppSettingsViewController.h"
#include "App/Classes/UI/DeviceListSplitViewController.h"
#include "App/Classes/UI/DeviceListTableViewController.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/NavigationPanelController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"
#include "App/Classes/UI/StartupViewController.h"
#include "App/Classes/UI/TermsOfServiceViewController.h"
#include "Shared/SSOAuth/UI/SSOToolkitSignInScreens.h"
#include "idle-screen/UI/HalcrestContentViewController.h"
#include "idle-screen/UI/HalcrestWelcomeViewController.h"
#include "platform/core/Assert.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/web-view/VELWebViewController.h"

namespace {

// The set-up screens work on the session itself, not on the app delegate's view of it.
std::shared_ptr<SetupSession> setupSessionOf(const std::shared_ptr<AppSetupSession>& session) {
  // A null session fails the cast just as one of another type does, so both stop at the assertion.
  auto setupSession = std::dynamic_pointer_cast<SetupSession>(session);
  PLATFORM_ASSERT(setupSession != nullptr, "Set-up screens need the app's own set-up session");
  return setupSession;
}

}  // namespace

// One context is made with the factory and shared by each device list it builds.
AppMainScreenFactory::AppMainScreenFactory() : deviceScreens_(DeviceScreenContext::standard()) {}

std::shared_ptr<AppWindow> AppMainScreenFactory::makeWindow() {
  return std::make_shared<AppMainWindow>();
}

std::shared_ptr<AppSetupSession> AppMainScreenFactory::makeSetupSession(
    SetupSession::Services services) {
  // Returned by its base type but really a SetupSession, which is what lets setupSessionOf() cast
  // it back later.
  return SetupSession::create(std::move(services));
}

std::shared_ptr<AppViewController> AppMainScreenFactory::termsOfServiceScreen() {
  return AppScreen::wrap(TermsOfServiceViewController::controllerWithNavigationBar());
}

std::shared_ptr<AppViewController> AppMainScreenFactory::welcomeScreen() {
  return AppScreen::wrap(HalcrestWelcomeViewController::create());
}

std::shared_ptr<AppViewController> AppMainScreenFactory::startupScreen() {
  return inNavigation(std::make_shared<StartupViewController>());
}

std::shared_ptr<AppViewController> AppMainScreenFactory::setupIntroScreen(
    const std::shared_ptr<AppSetupSession>& session) {
  return inNavigation(SetupDeviceIntroViewController::create(setupSessionOf(session)));
}

std::shared_ptr<AppViewController> AppMainScreenFactory::setupFinishedScreen(
    const std::shared_ptr<AppSetupSession>& session, int result) {
  return inNavigation(
      std::make_shared<SetupDeviceSuccessfulViewController>(setupSessionOf(session), result));
}

std::shared_ptr<AppViewController> AppMainScreenFactory::deviceListScreen() {
  // On a pad the split view is wrapped as it is; elsewhere the plain list goes inside a navigation
  // controller.
  if (VELIsPadIdiom())
    return AppScreen::wrap(DeviceListSplitViewController::create(deviceScreens_));
  return inNavigation(DeviceListTableViewController::create(deviceScreens_));
}

std::shared_ptr<AppViewController> AppMainScreenFactory::idleScreenHome(
    const std::optional<std::string>& launchURL) {
  auto home = HalcrestContentViewController::create();
  // Without a launch URL the home screen is left untouched rather than given an empty one.
  if (launchURL) home->updateLaunchURL(launchURL);
  return inNavigationWithPanelButton(std::move(home));
}

std::shared_ptr<AppViewController> AppMainScreenFactory::webPage(const std::string& url) {
  const auto parsed = platform::Url::parse(url);
  // The address is read through right below, so one that does not parse has to stop here.
  PLATFORM_ASSERT(parsed.has_value(), "The app's web pages have valid addresses");
  return inNavigationWithPanelButton(std::make_shared<VELWebViewController>(*parsed));
}

std::shared_ptr<AppViewController> AppMainScreenFactory::appSettingsScreen() {
  return inNavigationWithPanelButton(AppSettingsViewController::create());
}

void AppMainScreenFactory::presentLostHotspotScreen(
    const std::shared_ptr<AppViewController>& setupRoot,
    const std::shared_ptr<AppSetupSession>& session) {
  // When the set-up root yields no toolkit controller there is nothing to present on, and the call
  // does nothing.
  if (const auto root = AppScreen::controllerOf(setupRoot))
    LostHotspotConnectionViewController::presentInViewController(root, session);
}

std::shared_ptr<AppNavigationPanel> AppMainScreenFactory::navigationPanel(
    std::shared_ptr<AppViewController> mainViewController) {
  // The panel takes toolkit controllers, so the main screen is unwrapped here, and the unwrapping
  // function itself is passed along too.
  auto panel = NavigationPanelController::create(AppScreen::controllerOf(mainViewController),
                                                 nullptr, nullptr, &AppScreen::controllerOf);
  // The sign-in service belongs to the panel's own user, so each new panel needs its screens set
  // before it is handed out.
  panel->appUser()->ssoService()->setScreens(std::make_shared<SSOToolkitSignInScreens>());
  return panel;
}

std::shared_ptr<AppViewController> AppMainScreenFactory::inNavigation(
    std::shared_ptr<platform::ViewController> screen) {
  // The wrapper holds the navigation controller, not the bare screen inside it.
  return AppScreen::wrap(VELUINavigationController::create(std::move(screen)));
}

std::shared_ptr<AppViewController> AppMainScreenFactory::inNavigationWithPanelButton(
    std::shared_ptr<platform::ViewController> screen) {
  // The button has to be set before the next line moves the screen away, which leaves this pointer
  // null.
  screen->navigationItem.get()->setLeftBarButtonItem(SidePanelBarButtonItem::create());
  return inNavigation(std::move(screen));
}
