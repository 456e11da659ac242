/*
 * Wraps a memory keychain so that a test can make calls fail for chosen services and count writes.
 * Each overridden call first looks up its service in the table for that operation and returns the
 * scripted status if there is one; otherwise it goes on to the wrapped keychain. The inspection
 * helpers go straight to the wrapped keychain, so a test can look at what is stored even while
 * reads are scripted to fail.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/security/MemoryKeychain.h"

// A memory keychain whose calls can be made to fail by service, and which counts writes.
class ScriptedKeychain final : public platform::Keychain {
 public:
  explicit ScriptedKeychain(std::string defaultGroup = "local.test")
      : inner_(std::make_shared<platform::MemoryKeychain>(std::move(defaultGroup))) {}

  // Service name to status. An entry stops the call whatever its status is, so even a success
  // status keeps the inner keychain from being reached.
  std::map<std::string, platform::KeychainStatus> failCopy, failAdd, failUpdate, failRemove;
  // Counts the adds and updates passed to the inner keychain, whatever they return. Scripted
  // failures and removals do not count.
  int writes = 0;

  platform::KeychainStatus copyMatching(const platform::KeychainQuery& query,
                                        platform::KeychainMatchLimit limit,
                                        std::vector<platform::KeychainItem>* items) override {
    // A scripted result leaves items untouched.
    if (const auto status = scripted(failCopy, query.service)) return *status;
    return inner_->copyMatching(query, limit, items);
  }
  platform::KeychainStatus add(const platform::KeychainItem& item,
                               platform::KeychainItem* stored) override {
    if (const auto status = scripted(failAdd, item.service)) return *status;
    ++writes;
    return inner_->add(item, stored);
  }
  platform::KeychainStatus update(const platform::KeychainQuery& query,
                                  const platform::KeychainChanges& changes) override {
    if (const auto status = scripted(failUpdate, query.service)) return *status;
    ++writes;
    return inner_->update(query, changes);
  }
  platform::KeychainStatus remove(const platform::KeychainQuery& query) override {
    if (const auto status = scripted(failRemove, query.service)) return *status;
    return inner_->remove(query);
  }

  std::vector<platform::KeychainItem> all() {
    std::vector<platform::KeychainItem> items;
    inner_->copyMatching({}, platform::KeychainMatchLimit::kAll, &items);
    return items;
  }
  std::optional<platform::KeychainItem> find(const std::string& service,
                                             const std::string& account) {
    platform::KeychainQuery query;
    query.service = service;
    query.account = account;
    std::vector<platform::KeychainItem> items;
    if (inner_->copyMatching(query, platform::KeychainMatchLimit::kOne, &items) !=
        platform::kKeychainSuccess)
      return std::nullopt;
    // Relies on a successful match having put at least one item in the list.
    return items.front();
  }

 private:
  static std::optional<platform::KeychainStatus> scripted(
      const std::map<std::string, platform::KeychainStatus>& table,
      const std::optional<std::string>& service) {
    // A query that names no service cannot be scripted to fail.
    if (!service) return std::nullopt;
    const auto it = table.find(*service);
    return it == table.end() ? std::nullopt : std::optional(it->second);
  }

  std::shared_ptr<platform::MemoryKeychain> inner_;
};
