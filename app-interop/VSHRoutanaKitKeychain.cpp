/*
 * Hands a URL from one app to another through a single shared keychain entry and a one-time token.
 * The sender stores the entry and opens the secure URL; the receiver reads the entry with
 * currentSecureURLEntry and passes it, with the URL and sender, to originalURLFromSecureURL. Every
 * keychain access to the entry goes through genericDictionaryForIdentifier, which first needs the
 * team prefix from bundleSeedID.
 */
#include "app-interop/VSHRoutanaKitKeychain.h"

#include <cstdio>

#include "platform/core/Bundle.h"
#include "platform/core/Random.h"

namespace {

using platform::Keychain;
using platform::KeychainItem;
using platform::KeychainQuery;

constexpr std::size_t kTokenLength = 10;

std::vector<std::uint8_t> byteVectorOf(const std::string& text) {
  return {text.begin(), text.end()};
}

bool isLowerHex(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
}

std::string mainBundleIdentifier() {
  return platform::Bundle::main().bundleIdentifier().value_or("");
}

}  // namespace

// Formats 64 random bits as 16 zero-padded digits and skips the first six, keeping the low 40
// bits. The value 0x1f gives "000000001f". The buffer's 17th byte holds the terminator.
std::string VSHRoutanaKitKeychain::randomToken() {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(platform::Random::uint64()));
  return std::string(digits + 16 - kTokenLength);
}

std::optional<platform::Url> VSHRoutanaKitKeychain::secureURLFromURL(const platform::Url& url) {
  const VSHSecureURLEntry entry{mainBundleIdentifier(), url.absoluteString(), randomToken()};
  // The old entry goes first because the new one has the same service, account and access group,
  // and the keychain refuses a duplicate. An earlier hand-over that was not yet collected is lost.
  deleteKeychainDictionaryWithIdentifier(kSecureURLIdentifier);
  addKeychainDictionary(entry, kSecureURLIdentifier);
  return platform::Url::parse(url.scheme() + "://" + kSecureHost + "/" + *entry.tokenID);
}

std::optional<std::string> VSHRoutanaKitKeychain::tokenIDFromSecureURL(const platform::Url& url) {
  if (url.host() != kSecureHost) return std::nullopt;
  const std::string& path = url.path();
  // The shortest path accepted is "/" plus ten digits, 11 characters, where the slash is at index
  // 0. The size test comes first so that the index cannot wrap below zero.
  if (path.size() < kTokenLength + 1 || path[path.size() - kTokenLength - 1] != '/') {
    return std::nullopt;
  }
  const std::string token = path.substr(path.size() - kTokenLength);
  for (const char ch : token) {
    if (!isLowerHex(ch)) return std::nullopt;
  }
  return token;
}

std::optional<VSHSecureURLEntry> VSHRoutanaKitKeychain::currentSecureURLEntry() {
  const auto query = genericDictionaryForIdentifier(kSecureURLIdentifier);
  return query ? searchKeychainCopyMatching(*query) : std::nullopt;
}

void VSHRoutanaKitKeychain::clearSecureURLEntry() {
  deleteKeychainDictionaryWithIdentifier(kSecureURLIdentifier);
}

void VSHRoutanaKitKeychain::clearSecureURLEntryForSourceApplication(
    const std::optional<std::string>& sourceApplication) {
  if (sourceApplication) {
    const auto entry = currentSecureURLEntry();
    // With a sender given, an entry that cannot be read is left in place, since its owner is
    // unknown.
    if (!entry || entry->sourceApplication != sourceApplication) return;
  }
  clearSecureURLEntry();
}

std::optional<platform::Url> VSHRoutanaKitKeychain::originalURLFromSecureURL(
    const platform::Url& secureURL, const std::string& sourceApplication,
    const std::optional<VSHSecureURLEntry>& keychainEntry) {
  if (!keychainEntry || !keychainEntry->url) return std::nullopt;
  const auto token = tokenIDFromSecureURL(secureURL);
  // An entry without a token or a sender fails here too, because an empty optional does not equal
  // a string.
  if (!token || token != keychainEntry->tokenID ||
      keychainEntry->sourceApplication != sourceApplication) {
    return std::nullopt;
  }
  auto original = platform::Url::parse(*keychainEntry->url);
  // Clearing after the parse keeps the entry when its URL is malformed. It removes whatever is
  // stored now, even if keychainEntry was read earlier.
  if (original) clearSecureURLEntry();
  return original;
}

VSHSecureURLEntry VSHRoutanaKitKeychain::mockSecureURLEntryWithURL(
    const std::optional<std::string>& url, const std::optional<std::string>& sourceApplication,
    const std::optional<std::string>& tokenID) {
  return {sourceApplication, url, tokenID};
}

std::optional<KeychainQuery> VSHRoutanaKitKeychain::genericDictionaryForIdentifier(
    const std::string& identifier) {
  const auto seed = bundleSeedID();
  if (!seed) return std::nullopt;
  KeychainQuery query;
  query.service = kService;
  query.account = identifier;
  query.generic = byteVectorOf(identifier);
  // Apps of one team share the prefix, so a seed "AB12" names the same group, "AB12." plus the
  // suffix, in each of them.
  query.accessGroup = *seed + "." + kAccessGroupSuffix;
  return query;
}

std::optional<VSHSecureURLEntry> VSHRoutanaKitKeychain::searchKeychainCopyMatching(
    const KeychainQuery& query) {
  std::vector<KeychainItem> items;
  if (Keychain::shared()->copyMatching(query, platform::KeychainMatchLimit::kOne, &items) !=
          platform::kKeychainSuccess ||
      items.empty()) {
    return std::nullopt;
  }
  return VSHSecureURLEntry::unarchived(items.front().data);
}

bool VSHRoutanaKitKeychain::addKeychainDictionary(const VSHSecureURLEntry& entry,
                                                  const std::string& identifier) {
  const auto query = genericDictionaryForIdentifier(identifier);
  if (!query) return false;
  KeychainItem item;
  item.service = *query->service;
  item.account = *query->account;
  item.generic = query->generic;
  item.accessGroup = *query->accessGroup;
  item.data = entry.archived();
  return Keychain::shared()->add(item) == platform::kKeychainSuccess;
}

void VSHRoutanaKitKeychain::deleteKeychainDictionaryWithIdentifier(const std::string& identifier) {
  if (const auto query = genericDictionaryForIdentifier(identifier)) {
    Keychain::shared()->remove(*query);
  }
}

// Learns the prefix from a small marker item, read without naming a group. If it is missing, it is
// added and the stored copy tells which group the keychain chose. Other read errors give none
// rather than adding an item.
std::optional<std::string> VSHRoutanaKitKeychain::bundleSeedID() {
  KeychainQuery query;
  query.service = kService;
  query.account = kBundleSeedIdentifier;
  query.generic = byteVectorOf(kBundleSeedIdentifier);
  const auto keychain = Keychain::shared();
  std::vector<KeychainItem> items;
  std::string group;
  const auto status = keychain->copyMatching(query, platform::KeychainMatchLimit::kOne, &items);
  if (status == platform::kKeychainSuccess && !items.empty()) {
    group = items.front().accessGroup;
  } else if (status == platform::kKeychainItemNotFound) {
    KeychainItem seed;
    seed.service = kService;
    seed.account = kBundleSeedIdentifier;
    seed.generic = query.generic;
    KeychainItem stored;
    if (keychain->add(seed, &stored) != platform::kKeychainSuccess) return std::nullopt;
    group = stored.accessGroup;
  } else {
    return std::nullopt;
  }
  // "AB12.com.example.app" gives "AB12"; a group without a dot is taken whole, and an empty one
  // counts as unknown.
  const std::string prefix = group.substr(0, group.find('.'));
  return prefix.empty() ? std::nullopt : std::optional(prefix);
}
