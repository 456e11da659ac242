/*
 * Backs the rules of RecordKeychain with a vector in the process. The base class validates and
 * checks identities, then calls these methods with its lock held, so nothing here locks. New
 * entries go to the end of the vector, which is why find answers oldest first without sorting.
 */
#include "platform/security/MemoryKeychain.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

template <class T>
bool fieldMatches(const std::optional<T>& wanted, const T& value) {
  return !wanted || *wanted == value;
}

// Generic is compared as an optional: an item without it does not match a query that sets it, even
// to no bytes.
bool matches(const KeychainItem& item, const KeychainQuery& query) {
  return fieldMatches(query.service, item.service) && fieldMatches(query.account, item.account) &&
         fieldMatches(query.accessGroup, item.accessGroup) &&
         (!query.generic || query.generic == item.generic) &&
         fieldMatches(query.accessibility, item.accessibility);
}

}  // namespace

MemoryKeychain::MemoryKeychain(std::string defaultAccessGroup)
    : RecordKeychain(std::move(defaultAccessGroup)) {}

KeychainStatus MemoryKeychain::find(const KeychainQuery& query, std::vector<Record>* records) {
  records->clear();
  for (const auto& entry : entries_)
    if (matches(entry.item, query)) records->push_back({entry.id, nullptr, entry.item});
  return kKeychainSuccess;
}

KeychainStatus MemoryKeychain::create(const KeychainItem& item) {
  // Ids count up from 1 and are not reused after an erase, so an old Record cannot name a newer
  // entry.
  entries_.push_back({std::to_string(nextId_++), item});
  return kKeychainSuccess;
}

KeychainStatus MemoryKeychain::replace(const Record& record, const KeychainItem& item) {
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.id == record.id; });
  if (entry == entries_.end()) return kKeychainItemNotFound;
  // The entry keeps its id and its place, so an update does not change the order of answers.
  entry->item = item;
  return kKeychainSuccess;
}

KeychainStatus MemoryKeychain::erase(const Record& record) {
  std::erase_if(entries_, [&](const Entry& e) { return e.id == record.id; });
  return kKeychainSuccess;
}

}  // namespace platform
