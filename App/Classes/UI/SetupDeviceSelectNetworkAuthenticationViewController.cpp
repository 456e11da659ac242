/*
 * Shows the security types on offer as a list and writes the tapped one into the session's network
 * selection. Rows are translated to types, and types to localised names, by SetupNetworkSelection,
 * so this class keeps no table of its own. Building the cells also records which row is checked,
 * and the tap handler uses that to refresh just the rows whose mark changes before it pops the
 * screen.
 */
#include "App/Classes/UI/SetupDeviceSelectNetworkAuthenticationViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "platform/core/Assert.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

std::shared_ptr<SetupDeviceSelectNetworkAuthenticationViewController>
SetupDeviceSelectNetworkAuthenticationViewController::create(
    std::shared_ptr<SetupSession> session) {
  return std::make_shared<SetupDeviceSelectNetworkAuthenticationViewController>(
      platform::PassKey<SetupDeviceSelectNetworkAuthenticationViewController>(),
      std::move(session));
}

// session_ is declared before selection_ and so is initialised first: it copies the pointer, and
// selection_ then takes the argument by move. Swapping the declarations would leave session_ null.
SetupDeviceSelectNetworkAuthenticationViewController::
    SetupDeviceSelectNetworkAuthenticationViewController(
        platform::PassKey<SetupDeviceSelectNetworkAuthenticationViewController>,
        std::shared_ptr<SetupSession> session)
    : session_(session), selection_(std::move(session)) {
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

long SetupDeviceSelectNetworkAuthenticationViewController::authTypeForRow(std::int32_t row) {
  // The row is checked while still signed; a negative one cast to size_t would turn into a huge
  // index.
  PLATFORM_ASSERT(
      row >= 0 && row < static_cast<std::int32_t>(SetupNetworkSelection::kAuthTypeRowCount),
      platform::format("Unknown row %ld", static_cast<long>(row)));
  return SetupNetworkSelection::authTypeForRow(static_cast<std::size_t>(row));
}

std::optional<std::string>
SetupDeviceSelectNetworkAuthenticationViewController::stringForSupportedAuthType(long authType) {
  // SetupNetworkSelection returns a localisation key and not the text itself, so a type without a
  // key is passed on as none before any lookup.
  const auto key = SetupNetworkSelection::stringForSupportedAuthType(authType);
  if (!key) return std::nullopt;
  return AppLocalizedString(*key);
}

void SetupDeviceSelectNetworkAuthenticationViewController::viewDidLoad() {
  SetupListViewController::viewDidLoad();
  title.set(AppLocalizedString("SETUP_SELECT_NETWORK_AUTH_TYPE_TITLE"));
}

void SetupDeviceSelectNetworkAuthenticationViewController::viewDidAppear(bool animated) {
  SetupListViewController::viewDidAppear(animated);
  // Paired with the pause in viewWillDisappear().
  session_->resumeSession();
  session_->setDelegate(
      std::static_pointer_cast<SetupDeviceSelectNetworkAuthenticationViewController>(
          shared_from_this()));
}

void SetupDeviceSelectNetworkAuthenticationViewController::viewWillDisappear(bool animated) {
  SetupListViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

std::int32_t SetupDeviceSelectNetworkAuthenticationViewController::numberOfRowsInSection(
    platform::TableView&, std::int32_t) {
  return static_cast<std::int32_t>(SetupNetworkSelection::kAuthTypeRowCount);
}

std::shared_ptr<platform::TableViewCell>
SetupDeviceSelectNetworkAuthenticationViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  const long type = authTypeForRow(indexPath.row);
  const auto text = stringForSupportedAuthType(type);
  // Each row on offer needs a name, so a type added to the rows without a matching text stops
  // here, before the optional is read.
  PLATFORM_ASSERT(text.has_value(), platform::format("Trying to show unsupported type %ld", type));
  const bool checked = selection_.isAuthTypeRowChecked(static_cast<std::size_t>(indexPath.row));
  // Remembered while the cell is built, so didSelectRowAtIndexPath() knows which row carries the
  // old mark.
  if (checked) selectedIndexPath_ = indexPath;
  return listCell(tableView, kCellIdentifier, *text, checked);
}

bool SetupDeviceSelectNetworkAuthenticationViewController::didSelectRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The selection changes before the reload, because the rebuilt cells ask selection_ whether they
  // are checked.
  selection_.selectAuthTypeRow(static_cast<std::size_t>(indexPath.row));
  // Going from row 1 to row 3 reloads both, one to lose its mark and one to gain it. With no row
  // recorded, the empty optional differs from the tapped path and just the new row is reloaded;
  // tapping the checked row again reloads nothing.
  if (indexPath != selectedIndexPath_) {
    std::vector<platform::IndexPath> rows;
    if (selectedIndexPath_) rows.push_back(*selectedIndexPath_);
    rows.push_back(indexPath);
    tableView.reloadRowsAtIndexPaths(rows, platform::TableViewRowAnimation::None);
  }
  if (auto navigation = vel_navigationController(*this)) navigation->popViewController(true);
  return true;
}
