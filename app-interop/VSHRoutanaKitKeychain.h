#pragma once

#include <optional>
#include <string>

#include "app-interop/VSHSecureURLEntry.h"
#include "platform/core/Url.h"
#include "platform/security/Keychain.h"

// Secure URLs: the real URL of a hand-over waits in a keychain item shared by the maker's apps,
// and the app is opened with "<scheme>://routanakit-secure/<token>" instead. The receiving app
// checks the token and the sender before it takes the real URL. Keychain failures are not
// reported: a failed store leaves no entry, a failed read finds none.
class VSHRoutanaKitKeychain {
 public:
  VSHRoutanaKitKeychain() = delete;

  static constexpr const char* kSecureHost = "routanakit-secure";
  static constexpr const char* kSecureURLIdentifier = "SecureURL";
  static constexpr const char* kService = "com.veltra.RoutanaKit.SecureURL";
  static constexpr const char* kAccessGroupSuffix = "com.veltra.common.RoutanaKit";
  static constexpr const char* kBundleSeedIdentifier = "BundleSeedId";

  // Stores a fresh entry for the URL (replacing any earlier one) and answers the secure URL.
  static std::optional<platform::Url> secureURLFromURL(const platform::Url& url);
  // Ten lower-case hexadecimal digits from the secure random source.
  static std::string randomToken();
  // The token of a secure URL: host exactly kSecureHost, path ending in "/" and ten digits of
  // 0-9a-f.
  static std::optional<std::string> tokenIDFromSecureURL(const platform::Url& url);

  static std::optional<VSHSecureURLEntry> currentSecureURLEntry();
  static void clearSecureURLEntry();
  // Removes the entry only when it was left by this source application (any entry for none).
  static void clearSecureURLEntryForSourceApplication(
      const std::optional<std::string>& sourceApplication);
  // The real URL when the secure URL's token and the sender match the entry; the entry is then
  // used up. Otherwise none, and the entry stays.
  static std::optional<platform::Url> originalURLFromSecureURL(
      const platform::Url& secureURL, const std::string& sourceApplication,
      const std::optional<VSHSecureURLEntry>& keychainEntry);
  static VSHSecureURLEntry mockSecureURLEntryWithURL(
      const std::optional<std::string>& url, const std::optional<std::string>& sourceApplication,
      const std::optional<std::string>& tokenID);

  // The item of an identifier; none when the shared access group cannot be named.
  static std::optional<platform::KeychainQuery> genericDictionaryForIdentifier(
      const std::string& identifier);
  static std::optional<VSHSecureURLEntry> searchKeychainCopyMatching(
      const platform::KeychainQuery& query);
  static bool addKeychainDictionary(const VSHSecureURLEntry& entry, const std::string& identifier);
  static void deleteKeychainDictionaryWithIdentifier(const std::string& identifier);
  // The app's team prefix: the first component of the access group the keychain gives a seed
  // item by default.
  static std::optional<std::string> bundleSeedID();
};
