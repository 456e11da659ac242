#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/security/PublicKey.h"

// Encrypts the Wi-Fi password of a new device under the device's RSA public key, and exports a
// key's raw bits for the code the user compares with the TV. Class operations only.
class EncryptionUtils {
 public:
  // The padding values of the platform's RSA encryption.
  enum Padding : std::uint32_t {
    kPaddingNone = 0,
    // PKCS #1 v1.5: what the device decrypts with.
    kPaddingPKCS1 = 1,
  };

  EncryptionUtils() = delete;

  // Base64 of one RSA block of the UTF-8 text under the Base64 DER key; none (after one log
  // line) when the key is unusable or the text is longer than the key allows, so the caller
  // shows its own message.
  static std::optional<std::string> encryptText(const std::string& text,
                                                const std::string& base64Key);
  // Only kPaddingPKCS1 is supported; other paddings answer none.
  static std::optional<std::string> encryptText(const std::string& text,
                                                const std::string& base64Key,
                                                std::uint32_t padding);

  // The DER PKCS #1 RSAPublicKey of the key; none for other keys.
  static std::optional<std::vector<std::uint8_t>> publicKeyBitsFromPublicKey(
      const platform::PublicKey& key);
};
