/*
 * Turns what was typed in the Wi-Fi form into credentials stored on the chosen network. submit()
 * drives the flow: it checks the network, then the password, then encrypts, and stops at the first
 * failure. The outcome it returns maps to a dialog title through errorTitleKey(). The predicates
 * only read the networks passed to them and accept null.
 */
#include "App/Classes/App/SetupWiFiForm.h"

#include <string.h>

#include "App/Classes/App/EncryptionUtils.h"

std::optional<std::string> SetupWiFiForm::errorTitleKey(Outcome outcome) {
  switch (outcome) {
    case Outcome::kReady:
      return std::nullopt;
    case Outcome::kNoNetworkSelected:
      return "SETUP_WIFI_NO_NETWORK_SELECTED_ERROR";
    case Outcome::kNoSSID:
      return "SETUP_WIFI_NO_SSID_ERROR";
    case Outcome::kNoAuthType:
      return "SETUP_WIFI_NO_AUTH_TYPE_ERROR";
    case Outcome::kWEPPasswordTooShort:
      return "SETUP_WIFI_WEP_PASSWORD_TOO_SHORT_ERROR";
    case Outcome::kWPAPasswordTooShort:
      return "SETUP_WIFI_WPA_PASSWORD_TOO_SHORT_ERROR";
    case Outcome::kPasswordTooLong:
      return "SETUP_WIFI_PASSWORD_TOO_LONG_ERROR";
    case Outcome::kEncryptionFailed:
      return "SETUP_WIFI_PASSWORD_ENCRYPTION_ERROR_TITLE";
  }
  return std::nullopt;
}

bool SetupWiFiForm::shouldShowPasswordField(const WiFiNetwork* network) {
  return network && network->authType() != WPAAuthUnknown && network->authType() != WPAAuthNoneOpen;
}

bool SetupWiFiForm::shouldShowOtherNetworkFields(const WiFiNetwork* network) {
  return network && network->scanSSID();
}

// Comparing scanSSID() first keeps a hand-typed "Home" apart from a scanned "Home". Null matches
// nothing, not even another null.
bool SetupWiFiForm::isSameNetwork(const WiFiNetwork* a, const WiFiNetwork* b) {
  if (!a || !b || a->scanSSID() != b->scanSSID()) return false;
  return a->scanSSID() || a->ssid() == b->ssid();
}

std::size_t SetupWiFiForm::utf16Length(const std::string& utf8) {
  std::size_t units = 0;
  for (const unsigned char byte : utf8) {
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    // "é" (C3 A9) counts 1, an emoji such as F0 9F 98 80 counts 2.
    units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

SetupWiFiForm::Outcome SetupWiFiForm::checkPassword(long authType, const std::string& password) {
  const std::size_t length = utf16Length(password);
  if (authType == WPAAuthNoneWEP && length < kWEPMinLength) return Outcome::kWEPPasswordTooShort;
  if ((authType == WPAAuthWPA_PSK || authType == WPAAuthWPA2_PSK) && length < kWPAMinLength)
    return Outcome::kWPAPasswordTooShort;
  // Both limits are needed: 40 three-byte characters pass the length limit with 40 units but take
  // 120 bytes, more than kMaxBytes. This holds for open networks too.
  if (length > kMaxLength || password.size() > kMaxBytes) return Outcome::kPasswordTooLong;
  return Outcome::kReady;
}

void SetupWiFiForm::wipe(std::string& text) {
  // Must run before clear(), which sets the size to 0; a plain memset here could be optimised away
  // as a dead store.
  explicit_bzero(text.data(), text.size());
  text.clear();
}

SetupWiFiForm::Outcome SetupWiFiForm::submit(WiFiNetwork* network, const std::string& typedSSID,
                                             std::string& password,
                                             const std::optional<std::string>& publicKey) {
  // The checks sit in a lambda so that each early return still reaches the wipe below.
  const auto outcome = [&] {
    if (!network) return Outcome::kNoNetworkSelected;
    if (network->scanSSID()) {
      network->setSsid(typedSSID);
      if (typedSSID.empty()) return Outcome::kNoSSID;
      if (network->authType() == WPAAuthUnknown) return Outcome::kNoAuthType;
    }
    if (const auto check = checkPassword(network->authType(), password); check != Outcome::kReady)
      return check;
    if (network->authType() == WPAAuthNoneOpen) {
      network->setPassword(std::nullopt);
      network->setPasswordIsBase64(false);
      return Outcome::kReady;
    }
    auto encrypted = publicKey ? EncryptionUtils::encryptText(password, *publicKey) : std::nullopt;
    const bool encryptedOK = encrypted.has_value();
    // A missing key or a failed encryption stores no password, so an earlier one does not stay
    // behind.
    network->setPassword(std::move(encrypted));
    if (!encryptedOK) return Outcome::kEncryptionFailed;
    network->setPasswordIsBase64(true);
    return Outcome::kReady;
  }();
  wipe(password);
  return outcome;
}
