#include "App/Classes/Main/AppMain.h"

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
      if (const auto manager = HalcrestManager::sharedInstance())
        manager->applicationWillTerminate();
    };
  auto delegate = AppDelegate::create(std::move(services));
  platform::Application::shared()->setDelegate(delegate);
  delegate->applicationDidFinishLaunching(options);
  return delegate;
}
