#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/security/RecordKeychain.h"

namespace platform {

// A keychain that lives in the process, with the same rules as the session's: for tests and
// for programs that must not touch the user's store.
class MemoryKeychain final : public RecordKeychain {
 public:
  explicit MemoryKeychain(std::string defaultAccessGroup = "local.test");

 protected:
  KeychainStatus find(const KeychainQuery& query, std::vector<Record>* records) override;
  KeychainStatus create(const KeychainItem& item) override;
  KeychainStatus replace(const Record& record, const KeychainItem& item) override;
  KeychainStatus erase(const Record& record) override;

 private:
  struct Entry {
    std::string id;
    KeychainItem item;
  };

  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace platform
