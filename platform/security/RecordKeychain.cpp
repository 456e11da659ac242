/*
 * Turns the public keychain calls into steps on a backend's records: validate the arguments, take
 * the mutex, let find collect the matching records, then decide and call create, replace or erase.
 * An identity check and the write that relies on it share one hold of the lock, so two threads
 * using the same object cannot both add one identity. The backend methods run with that lock held
 * and must not call the public operations, since the mutex is not recursive.
 */
#include "platform/security/RecordKeychain.h"

#include <array>
#include <utility>

#include "platform/core/Utf8.h"

namespace platform {
namespace {

// SecretServiceKeychain stores these names with its items and skips an item whose name is not
// listed here, so changing a name hides what was stored under it. The first entry is also the
// fallback of accessibilityName.
constexpr std::array<std::pair<KeychainAccessibility, const char*>, 6> kAccessibilityNames{{
    {KeychainAccessibility::kWhenUnlocked, "when-unlocked"},
    {KeychainAccessibility::kAfterFirstUnlock, "after-first-unlock"},
    {KeychainAccessibility::kAlways, "always"},
    {KeychainAccessibility::kWhenUnlockedThisDeviceOnly, "when-unlocked-this-device-only"},
    {KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly, "after-first-unlock-this-device-only"},
    {KeychainAccessibility::kAlwaysThisDeviceOnly, "always-this-device-only"},
}};

bool isValidText(const std::optional<std::string>& text) {
  return !text || isValidUtf8(*text);
}

bool isValid(const KeychainQuery& query) {
  return isValidText(query.service) && isValidText(query.account) && isValidText(query.accessGroup);
}

bool isValid(const KeychainItem& item) {
  return isValidUtf8(item.service) && isValidUtf8(item.account) && isValidUtf8(item.accessGroup);
}

// Setting a field to empty text or empty data still counts as a change, because the test is
// whether the optional is set.
bool isValid(const KeychainChanges& changes) {
  const bool changesSomething = changes.service || changes.account || changes.accessGroup ||
                                changes.generic || changes.accessibility || changes.data;
  return changesSomething && isValidText(changes.service) && isValidText(changes.account) &&
         isValidText(changes.accessGroup);
}

bool sameIdentity(const KeychainItem& a, const KeychainItem& b) {
  return a.service == b.service && a.account == b.account && a.accessGroup == b.accessGroup;
}

// Generic and accessibility stay unset, so a holder of the identity is found whatever its other
// fields are.
KeychainQuery identityQuery(const KeychainItem& item) {
  KeychainQuery query;
  query.service = item.service;
  query.account = item.account;
  query.accessGroup = item.accessGroup;
  return query;
}

// Works on a copy, so the record keeps the old values that a backend may compare with in replace.
KeychainItem applied(KeychainItem item, const KeychainChanges& changes) {
  if (changes.service) item.service = *changes.service;
  if (changes.account) item.account = *changes.account;
  if (changes.accessGroup) item.accessGroup = *changes.accessGroup;
  // An update can replace the generic bytes but not remove them, since unset means keep.
  if (changes.generic) item.generic = changes.generic;
  if (changes.accessibility) item.accessibility = *changes.accessibility;
  if (changes.data) item.data = *changes.data;
  return item;
}

}  // namespace

RecordKeychain::RecordKeychain(std::string defaultAccessGroup)
    : defaultAccessGroup_(std::move(defaultAccessGroup)) {}

const char* RecordKeychain::accessibilityName(KeychainAccessibility accessibility) {
  for (const auto& [value, name] : kAccessibilityNames)
    if (value == accessibility) return name;
  return kAccessibilityNames.front().second;
}

std::optional<KeychainAccessibility> RecordKeychain::accessibilityNamed(std::string_view name) {
  for (const auto& [value, known] : kAccessibilityNames)
    if (name == known) return value;
  return std::nullopt;
}

KeychainStatus RecordKeychain::copyMatching(const KeychainQuery& query, KeychainMatchLimit limit,
                                            std::vector<KeychainItem>* items) {
  if (!isValid(query)) return kKeychainBadParameter;
  std::vector<Record> records;
  {
    // The lock covers the search alone; what follows works on local copies.
    const std::lock_guard lock(mutex_);
    if (const auto status = find(query, &records); status != kKeychainSuccess) return status;
  }
  if (records.empty()) return kKeychainItemNotFound;
  // The first record is the oldest, because find must answer in that order.
  if (limit == KeychainMatchLimit::kOne) records.resize(1);
  // Items may be null when the caller just wants to know whether something matches. On an error
  // the caller's vector is left untouched.
  if (items) {
    items->clear();
    for (auto& record : records) items->push_back(std::move(record.item));
  }
  return kKeychainSuccess;
}

KeychainStatus RecordKeychain::add(const KeychainItem& item, KeychainItem* stored) {
  if (!isValid(item)) return kKeychainBadParameter;
  KeychainItem added = item;
  // Must come before the identity check, which would otherwise look under an empty group and miss
  // the same item in the default one.
  if (added.accessGroup.empty()) added.accessGroup = defaultAccessGroup_;
  const std::lock_guard lock(mutex_);
  // No records are passed as the item's own, so whoever holds the identity makes it a duplicate.
  if (const auto status = checkIdentityFree(added, {}); status != kKeychainSuccess) return status;
  if (const auto status = create(added); status != kKeychainSuccess) return status;
  if (stored) *stored = std::move(added);
  return kKeychainSuccess;
}

KeychainStatus RecordKeychain::update(const KeychainQuery& query, const KeychainChanges& changes) {
  if (!isValid(query) || !isValid(changes)) return kKeychainBadParameter;
  const std::lock_guard lock(mutex_);
  std::vector<Record> records;
  if (const auto status = find(query, &records); status != kKeychainSuccess) return status;
  if (records.empty()) return kKeychainItemNotFound;

  // New contents are worked out and checked for every match before the first write, so a duplicate
  // is reported with nothing changed. If accounts "a" and "b" of one service both match and the
  // change sets account "c", the second result equals the first and the update stops here.
  std::vector<KeychainItem> changed;
  for (const auto& record : records) {
    KeychainItem item = applied(record.item, changes);
    for (const auto& earlier : changed)
      if (sameIdentity(earlier, item)) return kKeychainDuplicateItem;
    // The matched records are exempt, or an update of the data alone would find the item itself
    // and call it a duplicate.
    if (const auto status = checkIdentityFree(item, records); status != kKeychainSuccess)
      return status;
    changed.push_back(std::move(item));
  }
  // The loop above pushed one result per record in the same order, so the indexes correspond.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (const auto status = replace(records[i], changed[i]); status != kKeychainSuccess)
      return status;
  return kKeychainSuccess;
}

KeychainStatus RecordKeychain::remove(const KeychainQuery& query) {
  if (!isValid(query)) return kKeychainBadParameter;
  const std::lock_guard lock(mutex_);
  std::vector<Record> records;
  if (const auto status = find(query, &records); status != kKeychainSuccess) return status;
  if (records.empty()) return kKeychainItemNotFound;
  // Stops at the first failure; records erased before it stay erased.
  for (const auto& record : records)
    if (const auto status = erase(record); status != kKeychainSuccess) return status;
  return kKeychainSuccess;
}

KeychainStatus RecordKeychain::checkIdentityFree(const KeychainItem& item,
                                                 const std::vector<Record>& own) {
  std::vector<Record> holders;
  if (const auto status = find(identityQuery(item), &holders); status != kKeychainSuccess)
    return status;
  for (const auto& holder : holders) {
    bool isOwn = false;
    // Compares the backend's ids, because the item being checked may already differ from its
    // stored record.
    for (const auto& record : own) isOwn = isOwn || record.id == holder.id;
    if (!isOwn) return kKeychainDuplicateItem;
  }
  return kKeychainSuccess;
}

}  // namespace platform
