/*
 * Stores, reads and removes one password per service and account in the platform keychain. Reads
 * and removals share the query from keychainQueryForService, and setPassword writes an item with
 * the same three attributes so that they find it again. Outcomes pass through reported, which
 * turns a status into a bool and an optional error. The shared instance is created on first use
 * and can be replaced, both under one mutex.
 */
#include "oauth2/UI/VXTOAuth2Keychain.h"

#include <mutex>

#include "platform/core/Format.h"

namespace {

constexpr const char* kGenericAttribute = "OAuth";

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A function-local static is initialised once, on first use, even when several threads arrive
// together.
std::mutex& defaultMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hold defaultMutex while using the returned reference; the slot has no lock of its own.
std::shared_ptr<VXTOAuth2Keychain>& defaultSlot() {
  static std::shared_ptr<VXTOAuth2Keychain> keychain;
  return keychain;
}

}  // namespace

std::shared_ptr<VXTOAuth2Keychain> VXTOAuth2Keychain::defaultKeychain() {
  std::lock_guard lock(defaultMutex());
  auto& slot = defaultSlot();
  if (!slot) slot = std::make_shared<VXTOAuth2Keychain>();
  return slot;
}

// Passing null empties the slot, so the next defaultKeychain call creates a new instance. Callers
// that already hold the old one keep it alive.
void VXTOAuth2Keychain::setDefaultKeychain(std::shared_ptr<VXTOAuth2Keychain> keychain) {
  std::lock_guard lock(defaultMutex());
  defaultSlot() = std::move(keychain);
}

platform::KeychainQuery VXTOAuth2Keychain::keychainQueryForService(const std::string& service,
                                                                   const std::string& account) {
  platform::KeychainQuery query;
  query.service = service;
  query.account = account;
  query.generic = bytesOf(kGenericAttribute);
  return query;
}

std::string VXTOAuth2Keychain::keyForService(const std::string& service,
                                             const std::string& account) {
  return platform::format("com.veltra.VXTOAuth.%@%@", service, account);
}

// On success error is left untouched, so a caller must not read an old value in it as a new
// failure. error may be null.
bool VXTOAuth2Keychain::reported(platform::KeychainStatus status, platform::Error* error) {
  if (status == platform::kKeychainSuccess) return true;
  if (error) *error = platform::Error(kVXTOAuth2KeychainErrorDomain, status);
  return false;
}

std::optional<std::string> VXTOAuth2Keychain::passwordForService(const std::string& service,
                                                                 const std::string& account,
                                                                 platform::Error* error) {
  if (service.empty() || account.empty()) {
    reported(kMissingArgument, error);
    return std::nullopt;
  }
  std::vector<platform::KeychainItem> items;
  const auto status = platform::Keychain::shared()->copyMatching(
      keychainQueryForService(service, account), platform::KeychainMatchLimit::kOne, &items);
  // An item without data also gives nullopt, but its status was success, so error is not set in
  // that case.
  if (!reported(status, error) || items.empty() || items.front().data.empty()) return std::nullopt;
  const auto& data = items.front().data;
  return std::string(data.begin(), data.end());
}

bool VXTOAuth2Keychain::removePasswordForService(const std::string& service,
                                                 const std::string& account,
                                                 platform::Error* error) {
  if (service.empty() || account.empty()) return reported(kMissingArgument, error);
  return reported(platform::Keychain::shared()->remove(keychainQueryForService(service, account)),
                  error);
}

// Replaces by removing and then adding, so the new item also takes the new accessibility.
bool VXTOAuth2Keychain::setPassword(const std::string& password, const std::string& service,
                                    std::optional<platform::KeychainAccessibility> accessibility,
                                    const std::string& account, platform::Error* error) {
  if (service.empty() || account.empty()) return reported(kMissingArgument, error);
  // The result is ignored, because on a first write there is nothing to remove.
  removePasswordForService(service, account, nullptr);
  // Tested after the removal, so an empty password deletes the stored item and then returns false
  // with kMissingArgument.
  if (password.empty()) return reported(kMissingArgument, error);
  platform::KeychainItem item;
  item.service = service;
  item.account = account;
  item.generic = bytesOf(kGenericAttribute);
  item.accessibility =
      accessibility.value_or(platform::KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly);
  item.data = bytesOf(password);
  return reported(platform::Keychain::shared()->add(item), error);
}
