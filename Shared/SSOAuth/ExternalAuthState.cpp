#include "Shared/SSOAuth/ExternalAuthState.h"

#include "platform/core/Bundle.h"
#include "platform/core/Json.h"
#include "platform/security/Keychain.h"

namespace {

platform::KeychainQuery stateQuery() {
  platform::KeychainQuery query;
  query.service = ExternalAuthState::kStateService;
  query.account = platform::Bundle::main().bundleIdentifier().value_or("");
  return query;
}

std::optional<std::string> field(const platform::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

}  // namespace

std::shared_ptr<ExternalAuthState> ExternalAuthState::withVerifier(
    std::string verifier, std::optional<std::string> expectedEmail, SignInCallback callback) {
  return std::make_shared<ExternalAuthState>(
      PassKey(), std::move(verifier), std::move(expectedEmail), std::nullopt, std::move(callback));
}

std::shared_ptr<ExternalAuthState> ExternalAuthState::withUserID(std::string userID,
                                                                 SignInCallback callback) {
  return std::make_shared<ExternalAuthState>(PassKey(), std::nullopt, std::nullopt,
                                             std::move(userID), std::move(callback));
}

std::shared_ptr<ExternalAuthState> ExternalAuthState::fromPreferences(SignInCallback callback) {
  std::vector<platform::KeychainItem> items;
  platform::Json json = platform::Json::object();
  if (platform::Keychain::shared()->copyMatching(stateQuery(), platform::KeychainMatchLimit::kOne,
                                                 &items) == platform::kKeychainSuccess) {
    const auto& data = items.front().data;
    if (auto parsed = platform::parseJson(std::string(data.begin(), data.end()));
        parsed && parsed->is_object())
      json = std::move(*parsed);
  }
  return std::make_shared<ExternalAuthState>(PassKey(), field(json, "verifier"),
                                             field(json, "expectedEmail"), field(json, "userID"),
                                             std::move(callback));
}

ExternalAuthState::ExternalAuthState(PassKey, std::optional<std::string> verifier,
                                     std::optional<std::string> expectedEmail,
                                     std::optional<std::string> userID, SignInCallback callback)
    : verifier_(std::move(verifier)),
      expectedEmail_(std::move(expectedEmail)),
      userID_(std::move(userID)),
      signInCallback_(std::move(callback)) {}

bool ExternalAuthState::saveState() const {
  platform::Json json = platform::Json::object();
  if (verifier_) json["verifier"] = *verifier_;
  if (expectedEmail_) json["expectedEmail"] = *expectedEmail_;
  if (userID_) json["userID"] = *userID_;
  const std::string text = platform::writeJson(json);
  const auto keychain = platform::Keychain::shared();
  const auto query = stateQuery();
  platform::KeychainChanges changes;
  changes.data.emplace(text.begin(), text.end());
  changes.accessibility = platform::KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly;
  auto status = keychain->update(query, changes);
  if (status == platform::kKeychainItemNotFound) {
    platform::KeychainItem item;
    item.service = *query.service;
    item.account = *query.account;
    item.data = *changes.data;
    item.accessibility = *changes.accessibility;
    status = keychain->add(item);
  }
  return status == platform::kKeychainSuccess;
}

bool ExternalAuthState::isInProgress() {
  std::vector<platform::KeychainItem> items;
  return platform::Keychain::shared()->copyMatching(stateQuery(),
                                                    platform::KeychainMatchLimit::kOne,
                                                    &items) == platform::kKeychainSuccess;
}

void ExternalAuthState::clearState() {
  platform::Keychain::shared()->remove(stateQuery());
}
