#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/security/Keychain.h"

namespace platform {

// The keychain's rules (validation, matching, identity, default group, atomic updates) over a
// plain record store that a backend provides. Calls are serialised by one lock.
class RecordKeychain : public Keychain {
 public:
  // A stored item, the backend's lasting name for it and its own reference to it.
  struct Record {
    std::string id;
    std::shared_ptr<void> handle;
    KeychainItem item;
  };

  KeychainStatus copyMatching(const KeychainQuery& query, KeychainMatchLimit limit,
                              std::vector<KeychainItem>* items) final;
  KeychainStatus add(const KeychainItem& item, KeychainItem* stored = nullptr) final;
  KeychainStatus update(const KeychainQuery& query, const KeychainChanges& changes) final;
  KeychainStatus remove(const KeychainQuery& query) final;

  const std::string& defaultAccessGroup() const { return defaultAccessGroup_; }

  // The stored names of the accessibility values.
  static const char* accessibilityName(KeychainAccessibility accessibility);
  static std::optional<KeychainAccessibility> accessibilityNamed(std::string_view name);

 protected:
  explicit RecordKeychain(std::string defaultAccessGroup);

  // The records matching the query, oldest first.
  virtual KeychainStatus find(const KeychainQuery& query, std::vector<Record>* records) = 0;
  virtual KeychainStatus create(const KeychainItem& item) = 0;
  virtual KeychainStatus replace(const Record& record, const KeychainItem& item) = 0;
  virtual KeychainStatus erase(const Record& record) = 0;

 private:
  // Whether another record than the ones given already has the item's identity.
  KeychainStatus checkIdentityFree(const KeychainItem& item, const std::vector<Record>& own);

  const std::string defaultAccessGroup_;
  std::mutex mutex_;
};

}  // namespace platform
