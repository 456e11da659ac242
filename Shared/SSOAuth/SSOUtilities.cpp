/*
 * Compares e-mail addresses, merges scope lists and turns text into salted MD5 hashes in web-safe
 * base64. Domains and salt are read from the OAuth settings at each call, so results follow the
 * current settings and nothing is cached here. A hash runs from salt to digest to encoding to
 * trimmed string.
 */
#include "Shared/SSOAuth/SSOUtilities.h"

#include <algorithm>

#include "oauth2/VXTOAuth2Settings.h"
#include "platform/core/Base64.h"
#include "platform/core/Text.h"
#include "toolbox/VXTLogger.h"

namespace {

struct Address {
  std::string local;
  std::string domain;
};

// Cuts at the first '@'. "ann" and "ann@" both come out as "ann" at mailDomain.
Address split(const std::string& email, const std::string& mailDomain) {
  const size_t at = email.find('@');
  if (at == std::string::npos) return {email, mailDomain};
  Address address{email.substr(0, at), email.substr(at + 1)};
  if (address.domain.empty()) address.domain = mailDomain;
  return address;
}

std::string withoutDots(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  return text;
}

// The salt goes in front of the text, so changing this setting changes the hashes and ones kept
// from before stop matching.
std::string userIDHashSalt() {
  const auto salt = VXTOAuth2Settings::stringForKey(SSOUtilities::kUserIDHashSaltSetting);
  if (!salt)
    VXTLogger::sharedLogger()->logFuncError(__func__, "The user-id hash salt is not configured");
  return salt.value_or("");
}

}  // namespace

// Two missing addresses do not count as equal.
bool SSOUtilities::isEmail(const std::optional<std::string>& email,
                           const std::optional<std::string>& otherEmail) {
  if (!email || !otherEmail) return false;
  if (platform::equalsIgnoringAsciiCase(*email, *otherEmail)) return true;
  const std::string mailDomain =
      VXTOAuth2Settings::stringForKey(kMailDomainSetting, kDefaultMailDomain);
  const std::string secondDomain =
      VXTOAuth2Settings::stringForKey(kMailSecondDomainSetting, kDefaultMailSecondDomain);
  Address first = split(*email, mailDomain);
  Address second = split(*otherEmail, mailDomain);
  // An address with nothing before the '@' can match only through the whole-text comparison above.
  if (first.local.empty() || second.local.empty()) return false;
  if (!platform::equalsIgnoringAsciiCase(first.domain, second.domain)) return false;
  // The domains are equal by now, so testing the first covers both. Dots are ignored only at these
  // two domains: there "a.b" matches "ab", elsewhere it does not.
  if (platform::equalsIgnoringAsciiCase(first.domain, mailDomain) ||
      platform::equalsIgnoringAsciiCase(first.domain, secondDomain)) {
    first.local = withoutDots(first.local);
    second.local = withoutDots(second.local);
  }
  return platform::equalsIgnoringAsciiCase(first.local, second.local);
}

// Keeps first-seen order: {"a","b"} and {"b","","c"} give "a", "b", "c". Comparison is
// case-sensitive.
std::vector<std::string> SSOUtilities::arrayWithScopes(
    const std::vector<std::vector<std::string>>& lists) {
  std::vector<std::string> scopes;
  for (const auto& list : lists)
    for (const auto& scope : list)
      if (!scope.empty() && std::find(scopes.begin(), scopes.end(), scope) == scopes.end())
        scopes.push_back(scope);
  return scopes;
}

platform::Digest::Md5 SSOUtilities::hashedDataFromString(const std::string& text) {
  const std::string salted = userIDHashSalt() + text;
  return platform::Digest::md5(
      std::span(reinterpret_cast<const uint8_t*>(salted.data()), salted.size()));
}

std::string SSOUtilities::hashedString(const std::string& text) {
  const auto digest = hashedDataFromString(text);
  // Dereferencing is safe because a digest is always passed. Its 16 bytes encode to 22 characters
  // once the '=' padding is trimmed.
  std::string encoded = *encodedWebSafeBase64WithData(std::span<const uint8_t>(digest));
  const size_t first = encoded.find_first_not_of('=');
  if (first == std::string::npos) return {};
  encoded = encoded.substr(first, encoded.find_last_not_of('=') - first + 1);
  return encoded;
}

// Missing data gives nullopt, while an empty span is still encoded. Padding is left for the caller
// to trim.
std::optional<std::string> SSOUtilities::encodedWebSafeBase64WithData(
    std::optional<std::span<const uint8_t>> data) {
  if (!data) return std::nullopt;
  std::string encoded = platform::base64Encode(*data);
  std::replace(encoded.begin(), encoded.end(), '+', '-');
  std::replace(encoded.begin(), encoded.end(), '/', '_');
  return encoded;
}
