#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "SetupLib/Source/WiFiNetwork.h"

// The rules of the Wi-Fi step's form, without its views: what the form shows for the chosen
// network and how a tap on the set-up button checks and encrypts what was typed.
class SetupWiFiForm {
 public:
  enum class Outcome {
    kReady,
    kNoNetworkSelected,
    kNoSSID,
    kNoAuthType,
    kWEPPasswordTooShort,
    kWPAPasswordTooShort,
    kPasswordTooLong,
    kEncryptionFailed,
  };

  static constexpr std::size_t kWEPMinLength = 5;
  static constexpr std::size_t kWPAMinLength = 8;
  static constexpr std::size_t kMaxLength = 64;
  // One RSA block of a 1024-bit key less its padding.
  static constexpr std::size_t kMaxBytes = 117;

  SetupWiFiForm() = delete;

  // The localisation key of the dialog title for a failed outcome; none for kReady.
  static std::optional<std::string> errorTitleKey(Outcome outcome);

  static bool shouldShowPasswordField(const WiFiNetwork* network);
  static bool shouldShowOtherNetworkFields(const WiFiNetwork* network);
  // Whether a password typed for one network is still the other's: both are the network typed
  // in by hand, or both were scanned under the same name (as the network list marks them).
  static bool isSameNetwork(const WiFiNetwork* a, const WiFiNetwork* b);

  // Checks the chosen network and the typed password in the form's order (an other network
  // takes the typed SSID first) and, for any type but open, stores the password encrypted
  // under publicKey as Base64. The plain password is wiped from memory in every case; an open
  // network drops any earlier password. The network is changed only as described.
  static Outcome submit(WiFiNetwork* network, const std::string& typedSSID, std::string& password,
                        const std::optional<std::string>& publicKey);

  // Characters as UTF-16 code units.
  static std::size_t utf16Length(const std::string& utf8);

 private:
  static Outcome checkPassword(long authType, const std::string& password);
  static void wipe(std::string& text);
};
