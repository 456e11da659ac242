#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/AppScreens.h"
#include "App/Classes/UI/DeviceScreenContext.h"
#include "platform/ui/ViewController.h"

// The app's real screens for each app state: the window on the main screen, set-up, device
// list, idle-screen home, the two web pages and the app settings, each in the wrapping its
// state wants, and the side panel, whose signed-in user signs in through the toolkit's screens.
// Set-up sessions talk to the device at its hotspot address.
class AppMainScreenFactory : public AppScreenFactory {
 public:
  AppMainScreenFactory();

  std::shared_ptr<AppWindow> makeWindow() override;
  std::shared_ptr<AppSetupSession> makeSetupSession(SetupSession::Services services) override;

  std::shared_ptr<AppViewController> termsOfServiceScreen() override;
  std::shared_ptr<AppViewController> welcomeScreen() override;
  std::shared_ptr<AppViewController> startupScreen() override;
  std::shared_ptr<AppViewController> setupIntroScreen(
      const std::shared_ptr<AppSetupSession>& session) override;
  std::shared_ptr<AppViewController> setupFinishedScreen(
      const std::shared_ptr<AppSetupSession>& session, int result) override;
  std::shared_ptr<AppViewController> deviceListScreen() override;
  std::shared_ptr<AppViewController> idleScreenHome(
      const std::optional<std::string>& launchURL) override;
  std::shared_ptr<AppViewController> webPage(const std::string& url) override;
  std::shared_ptr<AppViewController> appSettingsScreen() override;
  void presentLostHotspotScreen(const std::shared_ptr<AppViewController>& setupRoot,
                                const std::shared_ptr<AppSetupSession>& session) override;
  std::shared_ptr<AppNavigationPanel> navigationPanel(
      std::shared_ptr<AppViewController> mainViewController) override;

 private:
  // In the toolkit's navigation controller.
  static std::shared_ptr<AppViewController> inNavigation(
      std::shared_ptr<platform::ViewController> screen);
  // The same, with the button that opens the side panel.
  static std::shared_ptr<AppViewController> inNavigationWithPanelButton(
      std::shared_ptr<platform::ViewController> screen);

  std::shared_ptr<const DeviceScreenContext> deviceScreens_;
};
