/*
 * Fills the toolkit's error dialog with a fixed localized title and the error's own description,
 * then shows it.
 */
#include "App/Classes/UI/AppLinkOpenError.h"

#include "App/Classes/UI/AppResources.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

void AppShowLinkOpenError(const platform::Error& error) {
  const auto dialog = VELAlertView::errorDialog();
  dialog->setTitle(AppLocalizedString("LINK_OPEN_ERROR"));
  dialog->setSubtitle(error.localizedDescription());
  dialog->show();
}
