#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/SetupSession.h"

// The rows of the network list and of the security-type list over a set-up session, without
// their views: which rows there are, which carries the check mark, and what choosing one does.
class SetupNetworkSelection {
 public:
  static constexpr std::size_t kAuthTypeRowCount = 4;

  explicit SetupNetworkSelection(std::shared_ptr<SetupSession> session);

  // No rows at all until the scan has answered; then one per network and the other-network row.
  std::size_t networkRowCount() const;
  bool isOtherNetworkRow(std::size_t row) const;
  // The network's SSID, or "SETUP_OTHER_NETWORK" for the last row.
  std::optional<std::string> networkRowText(std::size_t row) const;
  bool isNetworkRowChecked(std::size_t row) const;
  // A scanned network becomes the selection; the last row keeps an other network already
  // chosen, else starts a new one with no security type.
  void selectNetworkRow(std::size_t row);

  // 1, 2, 5, 7 by row; any other row is a programming error.
  static long authTypeForRow(std::size_t row);
  // The type's localisation key; none for a type the list does not offer.
  static std::optional<std::string> stringForSupportedAuthType(long authType);
  bool isAuthTypeRowChecked(std::size_t row) const;
  void selectAuthTypeRow(std::size_t row);

 private:
  std::shared_ptr<SetupSession> session_;
};
