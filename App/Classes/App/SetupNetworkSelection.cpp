/*
 * Translates row numbers into reads and changes of the session's state and keeps no selection of
 * its own. Both lists work on the session's one selected network, so choosing a network also
 * decides which security type is checked. Row numbers are positions in the session's current scan
 * result and lose their meaning when a new scan replaces it.
 */
#include "App/Classes/App/SetupNetworkSelection.h"

#include "platform/core/Assert.h"

SetupNetworkSelection::SetupNetworkSelection(std::shared_ptr<SetupSession> session)
    : session_(std::move(session)) {
  PLATFORM_ASSERT(session_ != nullptr, "No set-up session");
}

std::size_t SetupNetworkSelection::networkRowCount() const {
  // Three networks give 4 rows. A scan that found nothing still gives 1, so a network can be
  // entered by hand.
  const auto& networks = session_->wifiNetworks();
  return networks ? networks->size() + 1 : 0;
}

// Adds to the row instead of subtracting from the count, which would wrap round at 0: with no
// rows, row 0 compares 1 with 0 and is false.
bool SetupNetworkSelection::isOtherNetworkRow(std::size_t row) const {
  return row + 1 == networkRowCount();
}

std::optional<std::string> SetupNetworkSelection::networkRowText(std::size_t row) const {
  PLATFORM_ASSERT(row < networkRowCount(), "Unknown row");
  if (isOtherNetworkRow(row)) return "SETUP_OTHER_NETWORK";
  return (*session_->wifiNetworks())[row]->ssid();
}

bool SetupNetworkSelection::isNetworkRowChecked(std::size_t row) const {
  PLATFORM_ASSERT(row < networkRowCount(), "Unknown row");
  const auto& selected = session_->selectedWiFiNetwork();
  if (!selected) return false;
  // The scanSSID flag is what marks a selection as the other network; it then belongs to no
  // scanned row.
  if (isOtherNetworkRow(row)) return selected->scanSSID();
  // Of several networks of one name, only the one the session keeps chosen across a scan.
  const auto& networks = *session_->wifiNetworks();
  // Compares pointers, not names, so two rows that share a name are not both checked.
  return !selected->scanSSID() &&
         SetupSession::scannedNetworkMatching(selected, networks) == networks[row];
}

void SetupNetworkSelection::selectNetworkRow(std::size_t row) {
  PLATFORM_ASSERT(row < networkRowCount(), "Unknown row");
  if (!isOtherNetworkRow(row)) {
    // Hands over the list's own object, not a copy, which lets the check mark be found by
    // identity.
    session_->setSelectedWiFiNetwork((*session_->wifiNetworks())[row]);
    return;
  }
  // Choosing the last row again must not replace what has already been entered there with a blank
  // network.
  if (const auto& selected = session_->selectedWiFiNetwork(); selected && selected->scanSSID())
    return;
  auto other = std::make_shared<WiFiNetwork>();
  other->setScanSSID(true);
  other->setAuthType(WPAAuthUnknown);
  session_->setSelectedWiFiNetwork(std::move(other));
}

long SetupNetworkSelection::authTypeForRow(std::size_t row) {
  // The order of this table is the order of the rows. Checking and choosing both read it, so they
  // cannot disagree.
  static constexpr long kTypes[kAuthTypeRowCount] = {WPAAuthNoneOpen, WPAAuthNoneWEP,
                                                     WPAAuthWPA_PSK, WPAAuthWPA2_PSK};
  PLATFORM_ASSERT(row < kAuthTypeRowCount, "Unknown row " + std::to_string(row));
  return kTypes[row];
}

std::optional<std::string> SetupNetworkSelection::stringForSupportedAuthType(long authType) {
  switch (authType) {
    case WPAAuthNoneOpen:
      return "WIFI_AUTH_TYPE_NONE";
    case WPAAuthNoneWEP:
      return "WIFI_AUTH_TYPE_WEP";
    case WPAAuthWPA_PSK:
      return "WIFI_AUTH_TYPE_WPA";
    case WPAAuthWPA2_PSK:
      return "WIFI_AUTH_TYPE_WPA2";
    default:
      return std::nullopt;
  }
}

bool SetupNetworkSelection::isAuthTypeRowChecked(std::size_t row) const {
  const auto& selected = session_->selectedWiFiNetwork();
  // No selection reads as unchecked here, whereas choosing a type without one is a programming
  // error.
  return selected && selected->authType() == authTypeForRow(row);
}

void SetupNetworkSelection::selectAuthTypeRow(std::size_t row) {
  const auto& selected = session_->selectedWiFiNetwork();
  PLATFORM_ASSERT(selected != nullptr, "No WiFi network selected");
  // Changes the selected network in place, so its other settings are kept.
  selected->setAuthType(authTypeForRow(row));
}
