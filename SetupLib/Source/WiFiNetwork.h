#pragma once

#include <optional>
#include <string>

// WPA authentication types as the device reports them.
enum WPAAuthType : long {
  WPAAuthUnknown = 0,
  WPAAuthNoneOpen = 1,
  WPAAuthNoneWEP = 2,
  WPAAuthNoneWEPShared = 3,
  WPAAuthIEEE8021X = 4,
  WPAAuthWPA_PSK = 5,
  WPAAuthWPA_EAP = 6,
  WPAAuthWPA2_PSK = 7,
  WPAAuthWPA2_EAP = 8,
};

// WPA cipher types as the device reports them.
enum WPACipherType : long {
  WPACipherUnknown = 0,
  WPACipherNone = 1,
  WPACipherWEP = 2,
  WPACipherTKIP = 3,
  WPACipherCCMP = 4,
  WPACipherAES = 5,
};

// A network from the device's scan or configuration, and the one to send it to: a new record
// has every field zero or none.
class WiFiNetwork {
 public:
  const std::optional<std::string>& ssid() const { return ssid_; }
  void setSsid(std::optional<std::string> value) { ssid_ = std::move(value); }
  long authType() const { return authType_; }
  void setAuthType(long value) { authType_ = value; }
  // None when the device gave no cipher.
  const std::optional<long>& cipherType() const { return cipherType_; }
  void setCipherType(std::optional<long> value) { cipherType_ = value; }
  long wpaID() const { return wpaID_; }
  void setWpaID(long value) { wpaID_ = value; }
  // The plain password, or the Base64 text of the encrypted one (passwordIsBase64).
  const std::optional<std::string>& password() const { return password_; }
  void setPassword(std::optional<std::string> value) { password_ = std::move(value); }
  bool passwordIsBase64() const { return passwordIsBase64_; }
  void setPasswordIsBase64(bool value) { passwordIsBase64_ = value; }
  // A hidden network the device must probe for.
  bool scanSSID() const { return scanSSID_; }
  void setScanSSID(bool value) { scanSSID_ = value; }
  // dBm.
  long signalLevel() const { return signalLevel_; }
  void setSignalLevel(long value) { signalLevel_ = value; }
  // The access point's BSSID.
  const std::optional<std::string>& address() const { return address_; }
  void setAddress(std::optional<std::string> value) { address_ = std::move(value); }

  // 0 below -94 dBm, 100 above -36 dBm, linear (truncated) between.
  unsigned long signalLevelAsPercentage() const;

  // The enum names; a value outside the tables is a programming error.
  static std::string localizedStringForWPAAuthType(long authType);
  static std::string localizedStringForWPACipherType(long cipherType);
  std::string localizedAuthType() const;
  // A missing cipher counts as WPACipherUnknown.
  std::string localizedCipherType() const;

  bool operator==(const WiFiNetwork&) const = default;

 private:
  std::optional<std::string> ssid_;
  long authType_ = 0;
  std::optional<long> cipherType_;
  long wpaID_ = 0;
  std::optional<std::string> password_;
  bool passwordIsBase64_ = false;
  bool scanSSID_ = false;
  long signalLevel_ = 0;
  std::optional<std::string> address_;
};
