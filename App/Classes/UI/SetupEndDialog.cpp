/*
 * Turns the end of a device set-up into the title and subtitle of an alert. The two factories pick
 * the texts and a failed flag from the session, and the object stores just those, so it does not
 * hold on to the session afterwards. makeDialog builds a fresh alert from them; show does the same
 * but also remembers the alert, which is what isShown later asks the modal window controller
 * about.
 */
#include "App/Classes/UI/SetupEndDialog.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupDeviceFinishViewController.h"
#include "App/Classes/UI/SetupDeviceUnsuccessfulView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

namespace {

std::optional<std::string> selectedSSIDOf(const SetupSession& session) {
  const auto& network = session.selectedWiFiNetwork();
  return network ? network->ssid() : std::nullopt;
}

}  // namespace

SetupEndDialog::SetupEndDialog(platform::PassKey<SetupEndDialog>, bool failed, std::string title,
                               std::string subtitle)
    : failed_(failed), title_(std::move(title)), subtitle_(std::move(subtitle)) {}

std::shared_ptr<SetupEndDialog> SetupEndDialog::forFailure(const SetupSession& session) {
  const platform::PassKey<SetupEndDialog> key;
  const auto& device = session.device();
  // A set-up state with a subtitle key gets the title that names the device and the network. A
  // state without one falls through to the general error texts.
  if (const auto subtitleKey =
          SetupDeviceFinishViewController::subtitleKeyForSetupState(device->setupState())) {
    return std::make_shared<SetupEndDialog>(
        key, true,
        AppLocalizedFormat("SETUP_ERROR_CONFIGURE_WIFI", device->friendlyName(),
                           selectedSSIDOf(session)),
        AppLocalizedString(*subtitleKey));
  }
  return std::make_shared<SetupEndDialog>(key, true, AppLocalizedString("SETUP_ERROR_TITLE"),
                                          AppLocalizedString("SETUP_ERROR_SUBTITLE"));
}

std::shared_ptr<SetupEndDialog> SetupEndDialog::forResult(const SetupSession& session, int result) {
  const platform::PassKey<SetupEndDialog> key;
  const auto name = session.deviceName().value_or("");
  // This result and the scanner result below are told as information. Whatever other value comes
  // in ends in the failed dialog at the bottom.
  if (result == SetupSession::kResultUpdateOnly) {
    return std::make_shared<SetupEndDialog>(key, false,
                                            AppLocalizedString("SETUP_SOFTWARE_UPDATE_TITLE"),
                                            AppLocalizedString("SETUP_DEVICE_UPDATE_EXPLANATION"));
  }
  if (result == SetupSession::kResultFoundByScanner) {
    return std::make_shared<SetupEndDialog>(
        key, false, AppLocalizedFormat("SETUP_SUCCESSFUL_TITLE_FMT_1", name),
        AppLocalizedString("SETUP_SUCCESSFUL_TEXT"));
  }
  // Empty when no network was selected or when it has no name. The same value goes to shownType
  // and to messageForType, so the choice of message and its wording agree.
  const auto ssid = selectedSSIDOf(session);
  return std::make_shared<SetupEndDialog>(
      key, true, AppLocalizedString("SETUP_UNSUCCESSFUL_TITLE"),
      SetupDeviceUnsuccessfulView::messageForType(
          SetupDeviceUnsuccessfulView::shownType(result, ssid), name, ssid));
}

std::shared_ptr<VELAlertView> SetupEndDialog::dialogForResult(const SetupSession& session,
                                                              int result) {
  return forResult(session, result)->makeDialog();
}

std::shared_ptr<VELAlertView> SetupEndDialog::makeDialog() const {
  auto dialog = failed_ ? VELAlertView::errorDialog() : VELAlertView::infoDialog();
  dialog->setTitle(title_);
  dialog->setSubtitle(subtitle_);
  return dialog;
}

void SetupEndDialog::show() {
  const auto dialog = makeDialog();
  // Held weakly, so this object does not keep a closed alert alive. A second show replaces it, and
  // isShown then answers for the newer alert.
  shown_ = dialog;
  dialog->show();
}

bool SetupEndDialog::isShown() const {
  const auto dialog = shown_.lock();
  // The lock fails before the first show and after the alert is destroyed; both count as not
  // shown.
  return dialog && VELModalWindowController::sharedController().isShown(dialog);
}
