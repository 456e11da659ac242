#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/security/Digest.h"

// E-mail comparison, scope lists and the hashing of user ids.
class SSOUtilities {
 public:
  // Settings (see VXTOAuth2Settings): the salt of hashed user ids and the two domains of the
  // maker's mail service, whose local parts ignore dots.
  static constexpr const char* kUserIDHashSaltSetting = "SSOUserIDHashSalt";
  static constexpr const char* kMailDomainSetting = "SSOMailDomain";
  static constexpr const char* kMailSecondDomainSetting = "SSOMailSecondDomain";
  static constexpr const char* kDefaultMailDomain = "veltramail.com";
  static constexpr const char* kDefaultMailSecondDomain = "veltramail.net";

  SSOUtilities() = delete;

  // Whether both name the same mailbox: case is ignored, a missing domain is the mail
  // service's, and on the mail service's domains dots in the local part do not count.
  static bool isEmail(const std::optional<std::string>& email,
                      const std::optional<std::string>& otherEmail);
  // Every non-empty scope of the lists once, in the order of first appearance.
  static std::vector<std::string> arrayWithScopes(
      const std::vector<std::vector<std::string>>& lists);
  // The web-safe Base64 of hashedDataFromString without "=" (22 characters).
  static std::string hashedString(const std::string& text);
  // MD5 of the configured salt followed by the text (UTF-8).
  static platform::Digest::Md5 hashedDataFromString(const std::string& text);
  // RFC 4648 Base64 with "-" and "_" for the last two values, "=" padded; none for none.
  static std::optional<std::string> encodedWebSafeBase64WithData(
      std::optional<std::span<const uint8_t>> data);
};
