#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "App/Classes/UI/AppLinkOpenError.h"
#include "App/Classes/UI/AppResources.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

// Helpers shared by the files of the app's screens.
namespace app_ui {

// Analytics events of the device settings screens.
inline constexpr std::int32_t kSettingsAnalyticsContext = 3;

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
