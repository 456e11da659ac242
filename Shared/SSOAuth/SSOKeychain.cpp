/*
 * Reads, writes and removes the sign-in's keychain records, each addressed by an account, a
 * service and the shared access group. That group is derived from a probe item and cached, and the
 * queries for the records take it from accessGroup(). Records are written through
 * writeSharedKeychain, which looks the item up and then adds or updates it, so one place decides
 * the accessibility. Reading identities or optional data also rewrites items stored with another
 * accessibility. Failures come back as a keychain status turned into an error, as false or as no
 * value.
 */
#include "Shared/SSOAuth/SSOKeychain.h"

#include <mutex>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOIdentityPrivate.h"
#include "Shared/SSOAuth/SSOResources.h"
#include "internal/SSOAuthSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Uuid.h"
#include "platform/system/DeviceFacts.h"
#include "platform/system/SystemLog.h"

using platform::Keychain;
using platform::KeychainItem;
using platform::KeychainMatchLimit;
using platform::KeychainQuery;
using platform::KeychainStatus;
using sso_auth::textOf;

namespace {

constexpr int kErrorPriority = 3;
// Part of the service name of an optional record, so raising it hides records stored under 1 from
// optionalDataForKey. removeAllOptionalDataForIdentity still finds them, as it matches the prefix
// without the version.
constexpr int kOptionalDataVersion = 1;

template <class... Args>
void logToSystem(std::string_view format, const Args&... args) {
  platform::SystemLog::shared()->write(kErrorPriority, platform::format(format, args...));
}

void fill(platform::Error* error, KeychainStatus status) {
  if (error) *error = SSOKeychain::keychainErrorWithStatus(status);
}

SSOKeychain::Data dataOf(const std::string& text) {
  return SSOKeychain::Data(text.begin(), text.end());
}

// The group found for the keychain in use, kept while that keychain is.
struct CachedAccessGroup {
  std::mutex mutex;
  // Weak, so the cache doesn't keep a replaced keychain alive.
  std::weak_ptr<Keychain> keychain;
  std::optional<std::string> group;
};

CachedAccessGroup& cachedAccessGroup() {
  static CachedAccessGroup cache;
  return cache;
}

KeychainQuery queryMatching(const std::string& account, const std::string& service) {
  KeychainQuery query;
  query.account = account;
  query.service = service;
  query.accessGroup = SSOKeychain::accessGroup();
  return query;
}

// The account's item of the service; -50 without an account, as for any missing argument.
KeychainStatus copyItem(const std::optional<std::string>& account, const std::string& service,
                        KeychainItem* item) {
  if (!account) return platform::kKeychainBadParameter;
  std::vector<KeychainItem> found;
  const auto status = Keychain::shared()->copyMatching(queryMatching(*account, service),
                                                       KeychainMatchLimit::kOne, &found);
  // On another status the caller's item is left as it was, so callers look at the status before
  // they use it.
  if (status == platform::kKeychainSuccess && item) *item = found.front();
  return status;
}

KeychainStatus removeItem(const std::optional<std::string>& account, const std::string& service) {
  if (!account) return platform::kKeychainBadParameter;
  return Keychain::shared()->remove(queryMatching(*account, service));
}

KeychainQuery allIdentitiesQuery() {
  KeychainQuery query;
  query.service = SSOKeychain::kIdentityService;
  query.accessGroup = SSOKeychain::accessGroup();
  return query;
}

// Leaves access group and accessibility at their defaults; writeSharedKeychain sets both itself
// when it adds an item.
KeychainItem entry(const std::string& account, const std::string& service,
                   std::vector<uint8_t> data) {
  KeychainItem item;
  item.account = account;
  item.service = service;
  item.data = std::move(data);
  return item;
}

// An identity without a user id shares the account "All" with the case of no identity, so both see
// the same records.
std::string optionalDataAccount(const SSOIdentity* identity) {
  const auto userID = identity ? identity->userID() : std::nullopt;
  return userID.value_or(SSOKeychain::kOptionalDataAllAccount);
}

}  // namespace

// The status becomes the error's code unchanged, while the text is the same for every status.
platform::Error SSOKeychain::keychainErrorWithStatus(KeychainStatus status) {
  return platform::Error(kSSOKeychainErrorDomain, status,
                         {{platform::Error::kLocalizedDescriptionKey,
                           SSOResources::resources().stringForID(kSSOAuthErrorKeychain)}});
}

platform::KeychainAccessibility SSOKeychain::keychainItemAccessibility() {
  return platform::KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly;
}

// Access group

std::optional<std::string> SSOKeychain::computeAppIdentifierPrefix() {
  const auto keychain = Keychain::shared();
  // The probe names no access group: the group is what is being looked for, and asking
  // accessGroup() here would lead back into this function.
  KeychainQuery probe;
  probe.service = kPrefixProbeService;
  probe.account = kPrefixProbeAccount;
  std::vector<KeychainItem> found;
  KeychainItem item;
  auto status = keychain->copyMatching(probe, KeychainMatchLimit::kOne, &found);
  if (status == platform::kKeychainSuccess) {
    item = found.front();
  } else if (status == platform::kKeychainItemNotFound) {
    // Without a probe item an empty one is added, and add() fills in the stored item, whose access
    // group is read below.
    KeychainItem created = entry(kPrefixProbeAccount, kPrefixProbeService, {});
    created.accessibility = platform::KeychainAccessibility::kAlways;
    status = keychain->add(created, &item);
  }
  if (status != platform::kKeychainSuccess) {
    logToSystem("Unable to get keychain item to determine bundle prefix: %d", status);
    return std::nullopt;
  }
  // Keeps what stands before the first dot: "AB12.com.example" gives "AB12". Without a dot, find()
  // returns npos and the whole text is kept. An empty group, or one starting with a dot, gives
  // none.
  const auto prefix = item.accessGroup.substr(0, item.accessGroup.find('.'));
  if (prefix.empty()) return std::nullopt;
  return prefix;
}

std::optional<std::string> SSOKeychain::sharedAccessGroup() {
  const auto prefix = computeAppIdentifierPrefix();
  if (!prefix) return std::nullopt;
  return *prefix + "." + kIdentityService;
}

std::optional<std::string> SSOKeychain::accessGroup() {
  auto& cache = cachedAccessGroup();
  const auto keychain = Keychain::shared();
  {
    // Released at the end of this block, before the keychain calls of sharedAccessGroup(). Two
    // threads may then both compute the group, and the later result stays.
    std::lock_guard lock(cache.mutex);
    if (cache.group && cache.keychain.lock() == keychain) return cache.group;
  }
  auto group = sharedAccessGroup();
  std::lock_guard lock(cache.mutex);
  // A failed lookup is stored as no group, which the check above doesn't accept, so the next call
  // tries again.
  cache.keychain = keychain;
  cache.group = group;
  return group;
}

// Writing

bool SSOKeychain::writeSharedKeychain(const KeychainItem& item, platform::Error* error) {
  PLATFORM_ASSERT(!item.account.empty(), "Dictionary must contain kSecAttrAccount");
  PLATFORM_ASSERT(!item.service.empty(), "Dictionary must contain kSecAttrService");
  const auto keychain = Keychain::shared();
  const auto group = accessGroup();
  KeychainQuery lookup;
  lookup.account = item.account;
  lookup.service = item.service;
  lookup.accessGroup = group;
  std::vector<KeychainItem> found;
  // The status decides between adding, updating and giving up. After a read error nothing is
  // written, since it isn't known whether the item exists.
  auto status = keychain->copyMatching(lookup, KeychainMatchLimit::kOne, &found);

  if (status == platform::kKeychainItemNotFound) {
    KeychainItem added = entry(item.account, item.service, item.data);
    added.accessGroup = group.value_or("");
    added.accessibility = keychainItemAccessibility();
    status = keychain->add(added);
    if (status != platform::kKeychainSuccess)
      logToSystem("Keychain Error: Unable to add new item: %d", status);
  } else if (status == platform::kKeychainSuccess) {
    const KeychainItem& current = found.front();
    KeychainQuery update;
    update.account = current.account;
    update.service = current.service;
    update.accessGroup = current.accessGroup;
    platform::KeychainChanges changes;
    changes.data = item.data;
    // Set on updates too, not just when adding. updateAccessibilityForKeychainItems relies on it:
    // it passes unchanged data and has the item upgraded here.
    changes.accessibility = keychainItemAccessibility();
    status = keychain->update(update, changes);
    if (status != platform::kKeychainSuccess)
      logToSystem("Keychain Error: Unable to update values: %d", status);
  } else {
    logToSystem("Keychain Error: fatal error when reading from keychain during update: %d", status);
  }
  if (status == platform::kKeychainSuccess) return true;
  fill(error, status);
  return false;
}

// A failure is logged and the loop goes on, so an item that can't be rewritten neither stops the
// others nor fails the read that led here.
void SSOKeychain::updateAccessibilityForKeychainItems(const std::vector<KeychainItem>& items) {
  for (const auto& item : items) {
    if (item.accessibility == keychainItemAccessibility()) continue;
    platform::Error error(kSSOKeychainErrorDomain, 0);
    // Service, account and status only: the item's data is a secret.
    if (!writeSharedKeychain(entry(item.account, item.service, item.data), &error))
      logToSystem("Error updating keychain: %@ %@ %ld", item.service, item.account, error.code());
  }
}

// Device identifier

std::string SSOKeychain::generatedDeviceIdentifier() {
  KeychainItem item;
  const auto status =
      copyItem(std::string(kDeviceIdentifierAccount), kDeviceIdentifierService, &item);
  // Three outcomes: an item with data is used, a missing or empty one counts as not found, and
  // with any other status both flags are false.
  const bool found = status == platform::kKeychainSuccess && !item.data.empty();
  const bool notFound = status == platform::kKeychainItemNotFound ||
                        (status == platform::kKeychainSuccess && item.data.empty());
  std::string identifier = found ? textOf(item.data) : std::string();
  const auto defaults = platform::UserDefaults::standard();
  // After a read error the copy in the user defaults stands in. It isn't consulted when the item
  // is missing, so an identifier removed from the keychain doesn't return from the old copy.
  if (!found && !notFound)
    identifier = defaults->stringForKey(kDeviceIdentifierDefaultsKey).value_or("");
  if (identifier.empty()) {
    // A null vendor UUID counts as none, and a random one takes its place.
    const auto vendor = platform::DeviceFacts::shared()->identifierForVendor();
    const platform::Uuid null(platform::Uuid::Bytes{});
    identifier = vendor && *vendor != null ? vendor->string() : platform::Uuid::random().string();
  }
  // Written when the keychain has none. After a read error one may still be stored there, and
  // writing could replace it.
  if (notFound)
    writeSharedKeychain(
        entry(kDeviceIdentifierAccount, kDeviceIdentifierService, dataOf(identifier)), nullptr);
  defaults->setString(kDeviceIdentifierDefaultsKey, identifier);
  return identifier;
}

bool SSOKeychain::removeGeneratedDeviceIdentifier(platform::Error* error) {
  const auto status = removeItem(std::string(kDeviceIdentifierAccount), kDeviceIdentifierService);
  if (status == platform::kKeychainSuccess) return true;
  fill(error, status);
  return false;
}

// Identities

std::optional<SSOKeychain::Identities> SSOKeychain::identitiesForConfiguration(
    const std::shared_ptr<SSOConfiguration>& configuration, platform::Error* error) {
  std::vector<KeychainItem> items;
  const auto status =
      Keychain::shared()->copyMatching(allIdentitiesQuery(), KeychainMatchLimit::kAll, &items);
  if (status != platform::kKeychainSuccess) {
    fill(error, status);
    return std::nullopt;
  }
  Identities identities;
  // Counts each item, also one whose identity has no user id and is left out of the map. If that
  // is the second of three, the map holds the indexes 0 and 2.
  int32_t position = 0;
  for (const auto& item : items) {
    auto identity = SSOIdentityPrivate::create(configuration, item);
    identity->setDisplayIndex(position++);
    if (const auto userID = identity->userID()) identities[*userID] = std::move(identity);
  }
  updateAccessibilityForKeychainItems(items);
  return identities;
}

bool SSOKeychain::writeIdentity(const SSOIdentityPrivate& identity, platform::Error* error) {
  auto item = identity.keychainItem();
  if (!item) {
    if (error)
      *error = SSOError::errorWithCode(kSSOErrorIdentityNotSignedIn, kSSOAuthErrorKeychain,
                                       "Attempted to write an identity with no auth token.");
    return false;
  }
  // Replaces whatever service the item carries, because allIdentitiesQuery() and removeIdentity
  // look under this one.
  item->service = kIdentityService;
  return writeSharedKeychain(*item, error);
}

bool SSOKeychain::removeIdentity(const SSOIdentityPrivate& identity, platform::Error* error) {
  // Without a user id removeItem answers with the bad-parameter status, which is reported like a
  // keychain failure.
  const auto status = removeItem(identity.userID(), kIdentityService);
  if (status != platform::kKeychainSuccess) {
    logToSystem("Keychain Error: Unable to remove identity: %d", status);
    fill(error, status);
    return false;
  }
  std::vector<KeychainItem> left;
  // Just a clear not-found answer counts as no identity left; after another read error the device
  // identifier stays.
  if (Keychain::shared()->copyMatching(allIdentitiesQuery(), KeychainMatchLimit::kAll, &left) ==
      platform::kKeychainItemNotFound)
    return removeGeneratedDeviceIdentifier(error);
  return true;
}

// Auth-advice state

std::optional<std::string> SSOKeychain::authAdviceState() {
  KeychainItem item;
  if (copyItem(std::string(kAuthAdviceStateAccount), kAuthAdviceStateService, &item) !=
      platform::kKeychainSuccess)
    return std::nullopt;
  return textOf(item.data);
}

bool SSOKeychain::setAuthAdviceState(const std::string& state, platform::Error* error) {
  return writeSharedKeychain(entry(kAuthAdviceStateAccount, kAuthAdviceStateService, dataOf(state)),
                             error);
}

// Optional data

std::string SSOKeychain::optionalDataServiceNameForKey(const std::string& key) {
  return platform::format("%@.%d.%@", kOptionalDataServicePrefix, kOptionalDataVersion, key);
}

bool SSOKeychain::setOptionalData(const Data& data, const std::string& key,
                                  const SSOIdentity* identity, platform::Error* error) {
  const std::string account = optionalDataAccount(identity);
  const std::string service = optionalDataServiceNameForKey(key);
  KeychainItem current;
  // A failed read isn't reported here. It falls through to the write, which looks the item up
  // again and returns its own result.
  if (copyItem(account, service, &current) == platform::kKeychainSuccess && current.data == data)
    return true;
  return writeSharedKeychain(entry(account, service, data), error);
}

std::optional<SSOKeychain::Data> SSOKeychain::optionalDataForKey(const std::string& key,
                                                                 const SSOIdentity* identity) {
  KeychainItem item;
  if (copyItem(optionalDataAccount(identity), optionalDataServiceNameForKey(key), &item) !=
      platform::kKeychainSuccess)
    return std::nullopt;
  updateAccessibilityForKeychainItems({item});
  return item.data;
}

void SSOKeychain::removeOptionalDataForKey(const std::string& key, const SSOIdentity* identity) {
  removeItem(optionalDataAccount(identity), optionalDataServiceNameForKey(key));
}

void SSOKeychain::removeAllOptionalDataForIdentity(const SSOIdentity* identity) {
  KeychainQuery query;
  query.account = optionalDataAccount(identity);
  query.accessGroup = accessGroup();
  std::vector<KeychainItem> items;
  if (Keychain::shared()->copyMatching(query, KeychainMatchLimit::kAll, &items) !=
      platform::kKeychainSuccess)
    return;
  // The query names no service, so it also matches the identity's own item, stored under the same
  // user id. The prefix check spares that one.
  for (const auto& item : items)
    if (item.service.starts_with(kOptionalDataServicePrefix))
      removeItem(item.account, item.service);
}
