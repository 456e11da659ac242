#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Status of a keychain call: 0 or one of the negative codes below (the values callers test and
// put into their errors).
using KeychainStatus = std::int32_t;
inline constexpr KeychainStatus kKeychainSuccess = 0;
inline constexpr KeychainStatus kKeychainBadParameter = -50;
inline constexpr KeychainStatus kKeychainNotAvailable = -25291;
inline constexpr KeychainStatus kKeychainDuplicateItem = -25299;
inline constexpr KeychainStatus kKeychainItemNotFound = -25300;
inline constexpr KeychainStatus kKeychainInteractionNotAllowed = -25308;

// When an item may be read. Kept with the item so that callers can compare and upgrade it; the
// desktop secret store unlocks with the user's session, so the value itself grants nothing.
enum class KeychainAccessibility {
  kWhenUnlocked,
  kAfterFirstUnlock,
  kAlways,
  kWhenUnlockedThisDeviceOnly,
  kAfterFirstUnlockThisDeviceOnly,
  kAlwaysThisDeviceOnly,
};

// One generic-password item. Service, account and access group together identify it; texts
// must be valid UTF-8.
struct KeychainItem {
  std::string service;
  std::string account;
  // Empty when adding: the keychain's default group.
  std::string accessGroup;
  std::optional<std::vector<std::uint8_t>> generic;
  KeychainAccessibility accessibility = KeychainAccessibility::kWhenUnlocked;
  std::vector<std::uint8_t> data;

  bool operator==(const KeychainItem&) const = default;
};

// Items whose set fields all equal the item's; an empty query matches every item.
struct KeychainQuery {
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> accessGroup;
  std::optional<std::vector<std::uint8_t>> generic;
  std::optional<KeychainAccessibility> accessibility;
};

// What an update sets; fields left empty keep their values.
struct KeychainChanges {
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> accessGroup;
  std::optional<std::vector<std::uint8_t>> generic;
  std::optional<KeychainAccessibility> accessibility;
  std::optional<std::vector<std::uint8_t>> data;
};

enum class KeychainMatchLimit { kOne, kAll };

// The user's store of generic-password items, shared by the maker's programs of this user.
// Every call is synchronous and safe from any thread.
class Keychain {
 public:
  virtual ~Keychain() = default;

  // The Secret Service keychain of the session, its default access group made of the bundle's
  // "AppIdentifierPrefix" (else "local") and its identifier.
  static std::shared_ptr<Keychain> shared();
  static void setShared(std::shared_ptr<Keychain> keychain);

  // The matching items, oldest first (one at most under kOne); item not found when none match.
  virtual KeychainStatus copyMatching(const KeychainQuery& query, KeychainMatchLimit limit,
                                      std::vector<KeychainItem>* items) = 0;
  // Adds the item (to the default access group when it names none) and answers it as stored;
  // duplicate item when its service, account and group are taken.
  virtual KeychainStatus add(const KeychainItem& item, KeychainItem* stored = nullptr) = 0;
  // Changes every matching item; item not found when none match, duplicate item when a changed
  // item would take another's identity (then nothing changes), bad parameter for no change.
  virtual KeychainStatus update(const KeychainQuery& query, const KeychainChanges& changes) = 0;
  // Deletes every matching item; item not found when none match.
  virtual KeychainStatus remove(const KeychainQuery& query) = 0;
};

}  // namespace platform
