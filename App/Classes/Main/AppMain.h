#pragma once

#include <functional>
#include <memory>

#include "App/Classes/App/AppDelegate.h"
#include "idle-screen/HalcrestManager.h"

// The start of the app on the shared application and the main screen.
class AppMain {
 public:
  // Once per process: the feedback library shows its toasts, announcements and crash-report
  // consent question on the app's screens.
  static void installFeedbackScreens();
  // Once per process: the idle-screen feature's manager as the shared one, signed by the
  // app's signed-in user and showing its dialogs in the toolkit where the dependencies leave
  // them out.
  static std::shared_ptr<HalcrestManager> installIdleScreenManager(
      HalcrestManager::Dependencies dependencies = {});
  // Before the process ends: the two go while the loggers they report to are still there.
  static void removeSharedServices();

  // Sets the looks that depend on the system, makes the app delegate (with the real screens
  // and the idle-screen feature's termination hook where the services leave them out), makes
  // it the shared application's delegate and launches it.
  static std::shared_ptr<AppDelegate> launch(AppDelegate::Services services,
                                             const AppDelegate::LaunchOptions& options);

  // Launches the app, each time it is called, with the services given. The program's launch
  // options go to the first launch only: a start anew (another device or size) is launched
  // without them, so that a launch URL is handled once.
  using Launcher = std::function<std::shared_ptr<AppDelegate>(AppDelegate::Services services)>;
  static Launcher launcher(AppDelegate::LaunchOptions options);
};
