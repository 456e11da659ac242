#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "App/Classes/UI/AppResources.h"
#include "platform/ui/ImageView.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

// Helpers shared by the files of the app's screens.
namespace app_ui {

// Analytics events of the device settings screens.
inline constexpr std::int32_t kSettingsAnalyticsContext = 3;

inline void showErrorDialog(const std::string& titleKey,
                            const std::optional<std::string>& subtitleKey = std::nullopt) {
  const auto dialog = VELAlertView::errorDialog();
  dialog->setTitle(AppLocalizedString(titleKey));
  if (subtitleKey) dialog->setSubtitle(AppLocalizedString(*subtitleKey));
  dialog->show();
}

inline std::shared_ptr<platform::ImageView> imageView(const char* name) {
  auto view = platform::View::make<platform::ImageView>();
  view->setImage(AppImageNamed(name));
  view->sizeToFit();
  return view;
}

}  // namespace app_ui
