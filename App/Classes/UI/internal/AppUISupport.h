#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/App/SetupDeviceUpdateListener.h"
#include "App/Classes/UI/AppLinkOpenError.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

// Helpers shared by the files of the app's screens.
namespace app_ui {

// Runs the update on the screen whenever the app learns that the screen's device has changed
// (a change it took after another screen asked for it, maybe one that has gone), while the
// screen lives and keeps the listener returned.
template <class Screen, class Update>
std::shared_ptr<SetupDeviceUpdateListener> followDeviceUpdates(Screen& screen, Update update) {
  const std::weak_ptr<Screen> weakScreen =
      std::static_pointer_cast<Screen>(screen.shared_from_this());
  return SetupDeviceUpdateListener::listen(
      *setupscreens::app()->deviceManager(),
      [weakScreen, update](const std::shared_ptr<SetupPlixDevice>& device) {
        const auto strong = weakScreen.lock();
        if (strong && device == strong->device()) std::invoke(update, *strong);
      });
}

// The dialog belongs to the screen that raises it, and goes with it.
inline void showErrorDialog(platform::ViewController& screen, const std::string& titleKey,
                            const std::optional<std::string>& subtitleKey = std::nullopt) {
  const auto dialog = VELAlertView::errorDialog();
  dialog->setOwner(screen.weak_from_this());
  dialog->setTitle(AppLocalizedString(titleKey));
  if (subtitleKey) dialog->setSubtitle(AppLocalizedString(*subtitleKey));
  dialog->show();
}

// Opens the URL with the desktop's program for it; when none opened it, an error dialog tells
// the user why. False then.
inline bool openURL(const std::string& url) {
  platform::Error error(platform::UrlLauncher::kErrorDomain, platform::UrlLauncher::kNotStarted);
  if (platform::Application::shared()->openURL(url, &error)) return true;
  AppShowLinkOpenError(error);
  return false;
}

inline std::shared_ptr<platform::ImageView> imageView(const char* name) {
  auto view = platform::View::make<platform::ImageView>();
  view->setImage(AppImageNamed(name));
  view->sizeToFit();
  return view;
}

}  // namespace app_ui
