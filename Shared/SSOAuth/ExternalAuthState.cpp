/*
 * Keeps what a sign-in needs until its callback arrives: a verifier or user ID, a random nonce and
 * the creation time. A new state sends its nonce out in a URL and is written by saveState to a
 * keychain item named after the app. Later fromPreferences reads that item back, and hasExpired
 * and matchesCallbackNonce tell whether a callback belongs to it. The item stays until clearState
 * removes it.
 */
#include "Shared/SSOAuth/ExternalAuthState.h"

#include <cmath>

#include "Shared/SSOAuth/SSOKeychain.h"
#include "Shared/SSOAuth/SSOUtilities.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Random.h"
#include "platform/security/Keychain.h"

namespace {

// Saving, reading, checking and clearing share this query, so a newer state replaces the older
// one.
platform::KeychainQuery stateQuery() {
  platform::KeychainQuery query;
  query.service = ExternalAuthState::kStateService;
  query.account = platform::Bundle::main().bundleIdentifier().value_or("");
  return query;
}

// A missing key and a value of another type both give nullopt, so a damaged record loses single
// fields instead of throwing.
std::optional<std::string> field(const platform::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

std::optional<double> number(const platform::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_number() ? std::optional(it->get<double>()) : std::nullopt;
}

std::string newNonce() {
  const auto bytes = platform::Random::bytes(16);
  auto text = SSOUtilities::encodedWebSafeBase64WithData(bytes).value_or("");
  // Base64 of 16 bytes is 22 characters plus two '=' of padding, which is cut here. For empty text
  // npos + 1 wraps to 0, and the text stays empty.
  text.erase(text.find_last_not_of('=') + 1);
  return text;
}

// Takes as long for every mismatch, so the nonce cannot be guessed a character at a time.
bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // XOR leaves a bit set where two characters differ and OR collects those bits, so the loop runs
  // to the end instead of stopping at the first difference.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

std::shared_ptr<ExternalAuthState> ExternalAuthState::withVerifier(
    std::string verifier, std::optional<std::string> expectedEmail, SignInCallback callback) {
  return std::make_shared<ExternalAuthState>(PassKey(), std::move(verifier),
                                             std::move(expectedEmail), std::nullopt, newNonce(),
                                             platform::Clock::current().now(), std::move(callback));
}

std::shared_ptr<ExternalAuthState> ExternalAuthState::withUserID(std::string userID,
                                                                 SignInCallback callback) {
  return std::make_shared<ExternalAuthState>(PassKey(), std::nullopt, std::nullopt,
                                             std::move(userID), newNonce(),
                                             platform::Clock::current().now(), std::move(callback));
}

// Returns a state even when nothing could be read, so callers must test it rather than the
// pointer. The callback is not part of the record and has to be given anew.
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
  // A state kept without nonce or date (or not read) matches no callback.
  return std::make_shared<ExternalAuthState>(
      PassKey(), field(json, "verifier"), field(json, "expectedEmail"), field(json, "userID"),
      field(json, "nonce").value_or(""), number(json, "created").value_or(NAN),
      std::move(callback));
}

ExternalAuthState::ExternalAuthState(PassKey, std::optional<std::string> verifier,
                                     std::optional<std::string> expectedEmail,
                                     std::optional<std::string> userID, std::string nonce,
                                     double creationDate, SignInCallback callback)
    : verifier_(std::move(verifier)),
      expectedEmail_(std::move(expectedEmail)),
      userID_(std::move(userID)),
      nonce_(std::move(nonce)),
      creationDate_(creationDate),
      signInCallback_(std::move(callback)) {}

// The nonce belongs in the query, so the fragment comes off first and goes back last: "?x=1#f"
// gains "&", the field and the nonce before "#f". Without a query "?" is added, and after a bare
// "?" nothing. If the result does not parse, the URL comes back unchanged, without a nonce.
platform::Url ExternalAuthState::urlCarryingNonce(const platform::Url& url) const {
  const auto& query = url.query();
  std::string text = url.withFragment(std::nullopt).absoluteString();
  text += query ? (query->empty() ? "" : "&") : "?";
  text += std::string(kNonceField) + "=" + nonce_;
  if (url.fragment()) text += "#" + *url.fragment();
  return platform::Url::parse(text).value_or(url);
}

bool ExternalAuthState::hasExpired() const {
  // Negative if the clock was set back after creation; the limit below applies in both directions.
  const double age = platform::Clock::current().now() - creationDate_;
  // A date that is not a number compares false both ways: such a state has expired.
  return nonce_.empty() || !(std::abs(age) <= kLifetime);
}

// Without the check for empty, a state that could not be read would match a callback carrying an
// empty nonce.
bool ExternalAuthState::matchesCallbackNonce(const std::optional<std::string>& nonce) const {
  return !nonce_.empty() && nonce && sameText(*nonce, nonce_);
}

std::optional<platform::Error> ExternalAuthState::saveState() const {
  platform::Json json = platform::Json::object();
  if (verifier_) json["verifier"] = *verifier_;
  if (expectedEmail_) json["expectedEmail"] = *expectedEmail_;
  if (userID_) json["userID"] = *userID_;
  json["nonce"] = nonce_;
  json["created"] = creationDate_;
  const std::string text = platform::writeJson(json);
  const auto keychain = platform::Keychain::shared();
  const auto query = stateQuery();
  platform::KeychainChanges changes;
  changes.data.emplace(text.begin(), text.end());
  changes.accessibility = platform::KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly;
  // Update comes first because adding an item that exists would fail. Only "not found" leads to an
  // add; other failures go straight to the error.
  auto status = keychain->update(query, changes);
  if (status == platform::kKeychainItemNotFound) {
    platform::KeychainItem item;
    item.service = *query.service;
    item.account = *query.account;
    item.data = *changes.data;
    item.accessibility = *changes.accessibility;
    status = keychain->add(item);
  }
  if (status == platform::kKeychainSuccess) return std::nullopt;
  return SSOKeychain::keychainErrorWithStatus(status);
}

// Looks only for the item, not at its content or age, so an expired state still counts until it is
// cleared.
bool ExternalAuthState::isInProgress() {
  std::vector<platform::KeychainItem> items;
  return platform::Keychain::shared()->copyMatching(stateQuery(),
                                                    platform::KeychainMatchLimit::kOne,
                                                    &items) == platform::kKeychainSuccess;
}

void ExternalAuthState::clearState() {
  platform::Keychain::shared()->remove(stateQuery());
}
