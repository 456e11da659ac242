/*
 * Installs the process-wide services and starts the app delegate. The installers and launch() fill
 * in the dependencies a caller left empty and keep those it gave. A launcher wraps launch() so
 * that the app can be started repeatedly with different services.
 */
#include "App/Classes/Main/AppMain.h"

#include <optional>
#include <utility>

#include "App/Classes/Main/AppHalcrestAlertPresenter.h"
#include "App/Classes/Main/AppHalcrestUserFetchers.h"
#include "App/Classes/Main/AppMainScreenFactory.h"
#include "App/Classes/UI/AppStyle.h"
#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "Shared/Feedback/UI/VSHFeedbackConsentAlert.h"
#include "Shared/Feedback/UI/VSHPlatformAnnouncer.h"
#include "Shared/Feedback/UI/VSHToast.h"
#include "platform/core/DeviceInfo.h"
#include "platform/ui/Application.h"

void AppMain::installFeedbackScreens() {
  auto settings = VSHFeedback::defaultSettings();
  settings.toastPresenter = VSHToast::toast();
  settings.announcer = std::make_shared<VSHPlatformAnnouncer>();
  settings.consentPrompter = std::make_shared<VSHFeedbackConsentAlert>();
  VSHFeedback::setSharedInstance(VSHFeedback::create(std::move(settings)));
}

std::shared_ptr<HalcrestManager> AppMain::installIdleScreenManager(
    HalcrestManager::Dependencies dependencies) {
  // Must come before the move into create() below, which takes the dependencies as they then are.
  if (!dependencies.userFetchers)
    dependencies.userFetchers = std::make_shared<AppHalcrestUserFetchers>();
  if (!dependencies.alertPresenter)
    dependencies.alertPresenter = std::make_shared<AppHalcrestAlertPresenter>();
  auto manager = HalcrestManager::create(std::move(dependencies));
  HalcrestManager::setSharedInstance(manager);
  return manager;
}

void AppMain::removeSharedServices() {
  HalcrestManager::setSharedInstance(nullptr);
  VSHFeedback::setSharedInstance(nullptr);
}

std::shared_ptr<AppDelegate> AppMain::launch(AppDelegate::Services services,
                                             const AppDelegate::LaunchOptions& options) {
  AppSetLegacyHeaderHeightForSystemVersion(platform::DeviceInfo::current().systemVersion());
  if (!services.screens) services.screens = std::make_shared<AppMainScreenFactory>();
  if (!services.willTerminate)
    services.willTerminate = [] {
      // Looked up at termination, not at launch: a manager installed later is still told, and one
      // already removed is skipped.
      if (const auto manager = HalcrestManager::sharedInstance())
        manager->applicationWillTerminate();
    };
  auto delegate = AppDelegate::create(std::move(services));
  // The delegate is in place before it is told of the launch, so code run by that call can already
  // reach it through the application.
  platform::Application::shared()->setDelegate(delegate);
  delegate->applicationDidFinishLaunching(options);
  return delegate;
}

AppMain::Launcher AppMain::launcher(AppDelegate::LaunchOptions options) {
  // Shared by every copy of the launcher: the options are spent once, whichever copy launches.
  auto unspent = std::make_shared<std::optional<AppDelegate::LaunchOptions>>(std::move(options));
  return [unspent](AppDelegate::Services services) {
    // The first call takes the options and leaves nothing behind; a second call finds none and
    // launches with default ones.
    auto options = std::exchange(*unspent, std::nullopt).value_or(AppDelegate::LaunchOptions{});
    return launch(std::move(services), options);
  };
}
