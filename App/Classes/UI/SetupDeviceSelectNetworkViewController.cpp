/*
 * Lists the networks the session has found, with a button below to scan again, and returns to the
 * form once a row is tapped. The session owns the scan and its results, selection_ turns them into
 * rows, and isLoading_ records whether the loading screen is up. Appearance, the scan button and
 * both scan callbacks lead to updateLoadingState(), which brings the screen into line with the
 * session. After a failed scan a dialog offers to scan again or to go back with no network
 * selected.
 */
#include "App/Classes/UI/SetupDeviceSelectNetworkViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

std::shared_ptr<SetupDeviceSelectNetworkViewController>
SetupDeviceSelectNetworkViewController::create(std::shared_ptr<SetupSession> session) {
  return std::make_shared<SetupDeviceSelectNetworkViewController>(
      platform::PassKey<SetupDeviceSelectNetworkViewController>(), std::move(session));
}

SetupDeviceSelectNetworkViewController::SetupDeviceSelectNetworkViewController(
    platform::PassKey<SetupDeviceSelectNetworkViewController>,
    std::shared_ptr<SetupSession> session)
    : session_(session), selection_(std::move(session)) {
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

void SetupDeviceSelectNetworkViewController::viewDidLoad() {
  SetupListViewController::viewDidLoad();
  title.set(AppLocalizedString("SETUP_DEVICE_SELECT_NETWORK_TITLE"));
  reloadButton_ = VELButton::normalActionButton();
  reloadButton_->setBackgroundColor(AppBackgroundColor());
  reloadButton_->setTitle(AppLocalizedString("SCAN_AGAIN_BUTTON"), platform::ControlStateNormal);
  // Sized after the title is set, since the fitted height depends on it and is later used as the
  // footer's height.
  reloadButton_->sizeToFit();
  reloadButton_->setAccessibilityIdentifier(kReScanButtonIdentifier);
  reloadButton_->addTarget(shared_from_this(), std::string(kReScanAction),
                           platform::ControlEventTouchUpInside);
}

void SetupDeviceSelectNetworkViewController::viewWillAppear(bool animated) {
  SetupListViewController::viewWillAppear(animated);
  // Scans by itself just on the first appearance, and then only if no scan is running and there
  // are no results. Coming back to the screen later does not start another scan; the button does
  // that.
  if (!hasAppeared_ && !session_->isWaitingForWiFiScanResult()) {
    // No list at all and an empty list are treated alike.
    const auto& networks = session_->wifiNetworks();
    if (!networks || networks->empty()) session_->rescanWiFiNetworks();
  }
  // Set even when no scan was needed, so the check above runs once for each controller.
  hasAppeared_ = true;
}

void SetupDeviceSelectNetworkViewController::viewDidAppear(bool animated) {
  SetupListViewController::viewDidAppear(animated);
  session_->resumeSession();
  session_->setDelegate(
      std::static_pointer_cast<SetupDeviceSelectNetworkViewController>(shared_from_this()));
  // A scan that ended while the screen came in reported to the screen before it.
  if (!isLoading_) tableView()->reloadData();
  // Also puts up the loading screen for a scan started in viewWillAppear(), which does not do so
  // itself. If the scan ended while isLoading_ was set, the reload happens in here, which is why
  // the line above leaves it out in that case.
  updateLoadingState();
}

void SetupDeviceSelectNetworkViewController::viewWillDisappear(bool animated) {
  SetupListViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

void SetupDeviceSelectNetworkViewController::updateLoadingState() {
  const bool waiting = session_->isWaitingForWiFiScanResult();
  // Acts on a change and not on the state: waiting with isLoading_ false presents the screen, a
  // second call while still waiting does nothing, and the first call after the scan ends reloads
  // and dismisses. Repeated calls therefore never stack loading screens.
  if (waiting && !isLoading_) {
    // Set before presenting, so a nested call made during the presentation finds the flag already
    // on.
    isLoading_ = true;
    loadingViewController_ = std::make_shared<LoadingViewController>(
        std::nullopt, AppLocalizedString("SETUP_SCANNING_FOR_NETWORKS"));
    loadingViewController_->presentInViewController(shared_from_this());
  } else if (!waiting && isLoading_) {
    isLoading_ = false;
    tableView()->reloadData();
    // Moving the pointer out empties the member before the dismissal, leaving room for the next
    // scan's screen.
    if (auto loading = std::move(loadingViewController_)) loading->dismissWithCompletion({});
  }
}

void SetupDeviceSelectNetworkViewController::didTapReScanButton() {
  session_->rescanWiFiNetworks();
  // Called right after the request, so the loading screen comes up without waiting for a callback
  // from the session.
  updateLoadingState();
}

void SetupDeviceSelectNetworkViewController::didTapRetry() {
  didTapReScanButton();
}

void SetupDeviceSelectNetworkViewController::didTapAbort() {
  // Giving up clears the session's choice first, so the form does not return to a network selected
  // earlier.
  session_->setSelectedWiFiNetwork(nullptr);
  popToForm();
}

void SetupDeviceSelectNetworkViewController::popToForm() {
  if (auto navigation = vel_navigationController(*this)) navigation->popViewController(true);
}

bool SetupDeviceSelectNetworkViewController::canPerformAction(
    std::string_view action, const platform::Responder* sender) const {
  // These three actions must match the ones performAction() dispatches, or an accepted action
  // would fall through to the base class.
  return action == kReScanAction || action == kRetryAction || action == kAbortAction ||
         SetupListViewController::canPerformAction(action, sender);
}

void SetupDeviceSelectNetworkViewController::performAction(std::string_view action,
                                                           platform::Responder* sender) {
  if (action == kReScanAction) return didTapReScanButton();
  if (action == kRetryAction) return didTapRetry();
  if (action == kAbortAction) return didTapAbort();
  SetupListViewController::performAction(action, sender);
}

std::int32_t SetupDeviceSelectNetworkViewController::numberOfRowsInSection(platform::TableView&,
                                                                           std::int32_t) {
  return static_cast<std::int32_t>(selection_.networkRowCount());
}

std::shared_ptr<platform::TableViewCell>
SetupDeviceSelectNetworkViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                              platform::IndexPath indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row without text is shown empty instead of failing on the missing value.
  auto text = selection_.networkRowText(row).value_or("");
  // For the row of another network the text is a localisation key and has to be looked up; a
  // scanned network's name is shown as it is.
  if (selection_.isOtherNetworkRow(row)) text = AppLocalizedString(text);
  return listCell(tableView, kCellIdentifier, text, selection_.isNetworkRowChecked(row));
}

std::optional<float> SetupDeviceSelectNetworkViewController::heightForFooterInSection(
    platform::TableView&, std::int32_t) {
  // The table asks for height and view separately, and both answers come from the button made in
  // viewDidLoad(), so the footer is exactly as tall as the button.
  return reloadButton_->bounds().height();
}

std::optional<std::shared_ptr<platform::View>>
SetupDeviceSelectNetworkViewController::viewForFooterInSection(platform::TableView&, std::int32_t) {
  return std::static_pointer_cast<platform::View>(reloadButton_);
}

bool SetupDeviceSelectNetworkViewController::didSelectRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The choice is stored before the pop, so the form finds it when it comes back.
  selection_.selectNetworkRow(static_cast<std::size_t>(indexPath.row));
  popToForm();
  return true;
}

void SetupDeviceSelectNetworkViewController::setupSessionDidGetWiFiNetworks(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {
  // The callback's arguments are not needed, because the new networks are read from the session
  // through selection_ when the table reloads.
  updateLoadingState();
}

void SetupDeviceSelectNetworkViewController::setupSessionDidFailToGetWiFiNetworks(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {
  // Brings the loading screen into line with the session before the dialog goes up.
  updateLoadingState();
  auto dialog =
      VELAlertView::dialogWithRetrySelector(&SetupDeviceSelectNetworkViewController::didTapRetry,
                                            &SetupDeviceSelectNetworkViewController::didTapAbort);
  // The dialog's two choices are member functions, so it needs this object to call them on; it is
  // given a weak pointer and does not keep the controller alive.
  dialog->setTarget(weak_from_this());
  dialog->setTitle(AppLocalizedString("SETTINGS_NETWORK_SCAN_ERROR_TITLE"));
  dialog->setSubtitle(AppLocalizedString("SETTINGS_NETWORK_SCAN_ERROR_SUBTITLE"));
  dialog->show();
}
