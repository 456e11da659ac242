#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/security/RecordKeychain.h"

namespace platform {

// The keychain kept by the session's Secret Service (a desktop keyring reached over D-Bus),
// in its default collection, under one schema shared by the maker's programs. Secrets are
// raw bytes. A locked collection answers "interaction not allowed" rather than prompting; a
// session without the service answers "not available".
class SecretServiceKeychain final : public RecordKeychain {
 public:
  explicit SecretServiceKeychain(std::string defaultAccessGroup);
  ~SecretServiceKeychain() override;
  SecretServiceKeychain(const SecretServiceKeychain&) = delete;
  SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

  // The name items are filed under in the store.
  static const char* schemaName();

 protected:
  KeychainStatus find(const KeychainQuery& query, std::vector<Record>* records) override;
  KeychainStatus create(const KeychainItem& item) override;
  KeychainStatus replace(const Record& record, const KeychainItem& item) override;
  KeychainStatus erase(const Record& record) override;

 private:
  struct Connection;
  // The open service, connecting on first use; null when there is none.
  Connection* connection(KeychainStatus* status);

  std::unique_ptr<Connection> connection_;
};

}  // namespace platform
