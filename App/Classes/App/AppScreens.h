#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/AppSetupSession.h"
#include "App/Classes/App/AppUser.h"
#include "App/Classes/App/SetupSession.h"

// A top-level screen as the app delegate sees it; the user interface builds the real ones.
class AppViewController {
 public:
  virtual ~AppViewController() = default;
  // The screen this one presents, if any.
  virtual std::shared_ptr<AppViewController> presentedViewController() const { return nullptr; }
};

// The screen shown when the phone has lost the device's hotspot during set-up.
class LostHotspotScreen : public AppViewController {
 public:
  // Closes itself 0.5 s later.
  virtual void dismissWithDelay() = 0;
};

// The side panel around the main screen of most states; each panel has its own signed-in user.
class AppNavigationPanel : public AppViewController {
 public:
  virtual void setMainViewController(std::shared_ptr<AppViewController> controller) = 0;
  virtual std::shared_ptr<AppUser> appUser() const = 0;
  // Closes the side panel, drops the screen a row chosen in it was about to show, and takes away
  // what the panel presents (a sign-in page), at once: for a screen that must show alone.
  virtual void showMainScreenAlone() = 0;
  // Marks the side panel's row of the app state whose screen it now shows; a state without a
  // row leaves none marked.
  virtual void markAppState(std::int32_t /*state*/) {}
};

// How a set-up ended, as a dialog tells it; the screens build it. It holds what it says only, so
// that it can be told after the screens it came from have gone.
class SetupEndMessage {
 public:
  virtual ~SetupEndMessage() = default;
  // Shows the dialog over what the window shows now.
  virtual void show() = 0;
  // Whether the dialog last shown is still there (the user has not closed it).
  virtual bool isShown() const = 0;
};

// The one window.
class AppWindow {
 public:
  virtual ~AppWindow() = default;
  virtual std::shared_ptr<AppViewController> rootViewController() const = 0;
  // Animated: a 0.5 s cross-dissolve with the new screen laid out at once.
  virtual void setRootViewController(std::shared_ptr<AppViewController> controller,
                                     bool animated) = 0;
  virtual void makeKeyAndVisible() = 0;
  // Closes every alert shown over the window as cancelled, without running any of its buttons'
  // actions: for when the app takes away by itself the screens the alerts belong to.
  virtual void cancelAlerts() = 0;
};

// Builds the window and the screens of the app states. Screens that sit inside the side panel
// come in their navigation controller (with the side-panel button where the state has one).
class AppScreenFactory {
 public:
  virtual ~AppScreenFactory() = default;

  virtual std::shared_ptr<AppWindow> makeWindow() = 0;
  // The session of state 3, made from the app's services (normally SetupSession::create).
  virtual std::shared_ptr<AppSetupSession> makeSetupSession(SetupSession::Services services) = 0;

  virtual std::shared_ptr<AppViewController> termsOfServiceScreen() = 0;
  virtual std::shared_ptr<AppViewController> welcomeScreen() = 0;
  virtual std::shared_ptr<AppViewController> startupScreen() = 0;
  virtual std::shared_ptr<AppViewController> setupIntroScreen(
      const std::shared_ptr<AppSetupSession>& session) = 0;
  virtual std::shared_ptr<AppViewController> setupFinishedScreen(
      const std::shared_ptr<AppSetupSession>& session, int result) = 0;
  // The split view on a tablet, the list on a phone.
  virtual std::shared_ptr<AppViewController> deviceListScreen() = 0;
  // launchURL: handed to the home screen only when present.
  virtual std::shared_ptr<AppViewController> idleScreenHome(
      const std::optional<std::string>& launchURL) = 0;
  virtual std::shared_ptr<AppViewController> webPage(const std::string& url) = 0;
  virtual std::shared_ptr<AppViewController> appSettingsScreen() = 0;
  // Presents, animated, the screen that asks the user to join the device's hotspot again, over
  // the set-up's screens (shown by the given root).
  virtual void presentLostHotspotScreen(const std::shared_ptr<AppViewController>& setupRoot,
                                        const std::shared_ptr<AppSetupSession>& session) = 0;
  // A new side panel around the main screen; it makes its own signed-in user, which restores
  // the saved sign-in, and hands it the launch options.
  virtual std::shared_ptr<AppNavigationPanel> navigationPanel(
      std::shared_ptr<AppViewController> mainViewController) = 0;
};
