#include "App/Classes/UI/SetupEndDialog.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"
#include "App/Classes/UI/SetupDeviceUnsuccessfulView.h"

std::shared_ptr<VELAlertView> SetupEndDialog::dialogForResult(const SetupSession& session,
                                                              int result) {
  const auto name = session.deviceName().value_or("");
  if (result == SetupSession::kResultUpdateOnly) {
    auto dialog = VELAlertView::infoDialog();
    dialog->setTitle(AppLocalizedString("SETUP_SOFTWARE_UPDATE_TITLE"));
    dialog->setSubtitle(AppLocalizedString("SETUP_DEVICE_UPDATE_EXPLANATION"));
    return dialog;
  }
  if (result == SetupSession::kResultFoundByScanner) {
    auto dialog = VELAlertView::infoDialog();
    dialog->setTitle(AppLocalizedFormat("SETUP_SUCCESSFUL_TITLE_FMT_1", name));
    dialog->setSubtitle(AppLocalizedString("SETUP_SUCCESSFUL_TEXT"));
    return dialog;
  }
  const auto& network = session.selectedWiFiNetwork();
  const auto ssid = network ? network->ssid() : std::nullopt;
  auto dialog = VELAlertView::errorDialog();
  dialog->setTitle(AppLocalizedString("SETUP_UNSUCCESSFUL_TITLE"));
  dialog->setSubtitle(SetupDeviceUnsuccessfulView::messageForType(
      SetupDeviceUnsuccessfulView::shownType(result, ssid), name, ssid));
  return dialog;
}

void SetupEndDialog::show(const SetupSession& session, int result) {
  const auto dialog = dialogForResult(session, result);
  SetupDeviceSuccessfulViewController::logSetupFinished(session);
  dialog->show();
}
