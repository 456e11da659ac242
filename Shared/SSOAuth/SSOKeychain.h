#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/SSOAuth/SSOConfiguration.h"
#include "Shared/SSOAuth/SSOIdentity.h"
#include "platform/core/Error.h"
#include "platform/security/Keychain.h"

class SSOIdentityPrivate;

// What the sign-in shares with the maker's other apps in the keychain (Keychain::shared()),
// under one access group: the identities, a generated device identifier, the advice server's
// state and small optional records per identity. Callers use it from the main thread or under
// the sign-in service's lock; the keychain serialises its own calls.
class SSOKeychain {
 public:
  using Data = std::vector<uint8_t>;
  using Identities = std::map<std::string, std::shared_ptr<SSOIdentityPrivate>>;

  static constexpr const char* kIdentityService = "com.veltra.common.SSO";
  static constexpr const char* kDeviceIdentifierService =
      "com.veltra.sso.GeneratedDeviceIdentifier";
  static constexpr const char* kDeviceIdentifierAccount = "GeneratedDeviceIdentifier";
  static constexpr const char* kDeviceIdentifierDefaultsKey =
      "com.veltra.sso.GeneratedDeviceIdentifier";
  static constexpr const char* kAuthAdviceStateService = "com.veltra.sso.AuthAdviceState";
  static constexpr const char* kAuthAdviceStateAccount = "AuthAdviceState";
  static constexpr const char* kPrefixProbeService = "com.veltra.sso.GetAppIdentifierPrefix";
  static constexpr const char* kPrefixProbeAccount = "GetAppIdentifierPrefix";
  static constexpr const char* kOptionalDataServicePrefix = "com.veltra.sso.optional";
  static constexpr const char* kOptionalDataAllAccount = "All";

  SSOKeychain() = delete;

  // Keychain statuses as errors of "com.veltra.sso.keychain".
  static platform::Error keychainErrorWithStatus(platform::KeychainStatus status);
  // Available after the first unlock, this device only.
  static platform::KeychainAccessibility keychainItemAccessibility();

  // The first component of the access group the keychain gives this app; none when the probe
  // item can't be read or made.
  static std::optional<std::string> computeAppIdentifierPrefix();
  // "<prefix>.com.veltra.common.SSO"; kept once found (per keychain), else recomputed each time.
  static std::optional<std::string> sharedAccessGroup();
  static std::optional<std::string> accessGroup();

  // Adds or updates the item of the entry's service and account with its data.
  static bool writeSharedKeychain(const platform::KeychainItem& entry, platform::Error* error);
  // Writes again the items whose accessibility is not the sign-in's, which upgrades them.
  static void updateAccessibilityForKeychainItems(const std::vector<platform::KeychainItem>& items);

  static std::string generatedDeviceIdentifier();
  static bool removeGeneratedDeviceIdentifier(platform::Error* error);

  // User id to identity, each with its position in the keychain's answer as display index;
  // none (and the error) when nothing could be read, including when nothing is stored.
  static std::optional<Identities> identitiesForConfiguration(
      const std::shared_ptr<SSOConfiguration>& configuration, platform::Error* error);
  static bool writeIdentity(const SSOIdentityPrivate& identity, platform::Error* error);
  // Also removes the device identifier once no identity is left.
  static bool removeIdentity(const SSOIdentityPrivate& identity, platform::Error* error);

  static std::optional<std::string> authAdviceState();
  static bool setAuthAdviceState(const std::string& state, platform::Error* error);

  // "com.veltra.sso.optional.1.<key>".
  static std::string optionalDataServiceNameForKey(const std::string& key);
  // Stored under the identity's user id, or "All" without identity; equal data is not written.
  static bool setOptionalData(const Data& data, const std::string& key, const SSOIdentity* identity,
                              platform::Error* error);
  static std::optional<Data> optionalDataForKey(const std::string& key,
                                                const SSOIdentity* identity);
  static void removeOptionalDataForKey(const std::string& key, const SSOIdentity* identity);
  static void removeAllOptionalDataForIdentity(const SSOIdentity* identity);
};
