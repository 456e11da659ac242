/*
 * Runs the rules that a keychain must keep as a list of named checks, so that different keychains
 * can be held to the same behaviour. Each check gets a keychain and its default access group, adds
 * items, and then compares status codes and search results. The checks count items exactly and
 * leave some behind, so the caller must pass an empty keychain each time. A fatal assertion ends
 * only the check it is in.
 */
#include "KeychainBehaviour.h"

#include <gtest/gtest.h>

namespace kbtest {
namespace {

using platform::Keychain;
using platform::KeychainAccessibility;
using platform::KeychainChanges;
using platform::KeychainItem;
using platform::KeychainMatchLimit;
using platform::KeychainQuery;

// The view carries its own length, so zero bytes inside the text are kept.
std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// An empty group means that none was chosen; the keychain then files the item under its default
// group.
KeychainItem item(std::string service, std::string account, std::string_view data,
                  std::string group = {}) {
  KeychainItem result;
  result.service = std::move(service);
  result.account = std::move(account);
  result.accessGroup = std::move(group);
  result.data = bytes(data);
  return result;
}

// Fields left unset in a query do not restrict the search, so this matches the service's items
// whatever their account or group.
KeychainQuery byService(std::string service) {
  KeychainQuery query;
  query.service = std::move(service);
  return query;
}

// The status is dropped, so use this only where the items themselves decide the check.
std::vector<KeychainItem> all(Keychain& keychain, const KeychainQuery& query) {
  std::vector<KeychainItem> items;
  keychain.copyMatching(query, KeychainMatchLimit::kAll, &items);
  return items;
}

void addsAndFindsRawBytesOldestFirst(Keychain& keychain, const std::string& defaultGroup) {
  // The length 10 counts three escaped bytes, six letters and the newline. Without it the string
  // would stop at the leading zero byte and be empty.
  const std::string binary("\0\xff\x01secret\n", 10);
  KeychainItem stored;
  ASSERT_EQ(keychain.add(item("svc", "first", binary), &stored), platform::kKeychainSuccess);
  EXPECT_EQ(stored.accessGroup, defaultGroup);
  EXPECT_EQ(stored.accessibility, KeychainAccessibility::kWhenUnlocked);
  ASSERT_EQ(keychain.add(item("svc", "second", "two")), platform::kKeychainSuccess);
  ASSERT_EQ(keychain.add(item("other", "first", "three")), platform::kKeychainSuccess);

  const auto found = all(keychain, byService("svc"));
  ASSERT_EQ(found.size(), 2u);
  // The whole item is compared: what add() reported as stored, with group and accessibility filled
  // in, is what a later search must return.
  EXPECT_EQ(found[0], stored);
  EXPECT_EQ(found[0].data, bytes(binary));
  EXPECT_EQ(found[1].account, "second");

  std::vector<KeychainItem> one;
  EXPECT_EQ(keychain.copyMatching(byService("svc"), KeychainMatchLimit::kOne, &one),
            platform::kKeychainSuccess);
  ASSERT_EQ(one.size(), 1u);
  // Two items match, and the limit of one must pick the older.
  EXPECT_EQ(one[0].account, "first");
  // An empty query matches everything, here two items of "svc" and one of "other".
  EXPECT_EQ(all(keychain, {}).size(), 3u);
  EXPECT_EQ(keychain.copyMatching(byService("none"), KeychainMatchLimit::kAll, &one),
            platform::kKeychainItemNotFound);
}

void identityIsServiceAccountAndGroup(Keychain& keychain, const std::string& defaultGroup) {
  ASSERT_EQ(keychain.add(item("svc", "acct", "a")), platform::kKeychainSuccess);
  EXPECT_EQ(keychain.add(item("svc", "acct", "b")), platform::kKeychainDuplicateItem);
  // Naming the default group gives the same identity as leaving the group empty, so this collides
  // with the first item.
  EXPECT_EQ(keychain.add(item("svc", "acct", "b", defaultGroup)), platform::kKeychainDuplicateItem);
  auto withGeneric = item("svc", "acct", "c");
  // Neither the data nor the generic attribute belongs to the identity; a different value in
  // either does not make a new item.
  withGeneric.generic = bytes("other generic");
  EXPECT_EQ(keychain.add(withGeneric), platform::kKeychainDuplicateItem);
  EXPECT_EQ(keychain.add(item("svc", "acct", "d", "PREFIX.shared")), platform::kKeychainSuccess);
  EXPECT_EQ(keychain.add(item("svc", "", "e")), platform::kKeychainSuccess);

  KeychainQuery shared = byService("svc");
  shared.accessGroup = "PREFIX.shared";
  const auto found = all(keychain, shared);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].data, bytes("d"));
  KeychainQuery emptyAccount = byService("svc");
  // An account set to the empty string is a real condition, unlike an unset one. It finds only the
  // item stored with no account name, where an unset account would match all three items.
  emptyAccount.account = "";
  EXPECT_EQ(all(keychain, emptyAccount).size(), 1u);
}

void matchesTheGenericAttributeAndAccessibility(Keychain& keychain, const std::string&) {
  auto tagged = item("svc", "SecureURL", "archive");
  // Six letters, a zero byte and three letters make 10, so the attribute is compared beyond its
  // zero byte.
  tagged.generic = bytes(std::string("Secure\0URL", 10));
  tagged.accessibility = KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly;
  ASSERT_EQ(keychain.add(tagged), platform::kKeychainSuccess);
  ASSERT_EQ(keychain.add(item("svc", "plain", "x")), platform::kKeychainSuccess);

  KeychainQuery query;
  query.generic = tagged.generic;
  auto found = all(keychain, query);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].generic, tagged.generic);
  EXPECT_EQ(found[0].accessibility, KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly);

  // Clearing the query drops the generic condition, so the next search tests accessibility alone.
  query = {};
  query.accessibility = KeychainAccessibility::kWhenUnlocked;
  found = all(keychain, query);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].account, "plain");
  // An attribute that was never given must come back as absent, not as an empty value.
  EXPECT_FALSE(found[0].generic.has_value());
}

void updatesEveryMatchOrNothing(Keychain& keychain, const std::string&) {
  ASSERT_EQ(keychain.add(item("svc", "a", "1")), platform::kKeychainSuccess);
  ASSERT_EQ(keychain.add(item("svc", "b", "2")), platform::kKeychainSuccess);

  // Only the fields set here change; service and account stay as they were, which is why the same
  // query finds both items afterwards.
  KeychainChanges changes;
  changes.data = bytes("new");
  changes.accessibility = KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly;
  ASSERT_EQ(keychain.update(byService("svc"), changes), platform::kKeychainSuccess);
  auto found = all(keychain, byService("svc"));
  ASSERT_EQ(found.size(), 2u);
  for (const auto& entry : found) {
    EXPECT_EQ(entry.data, bytes("new"));
    EXPECT_EQ(entry.accessibility, KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly);
  }
  EXPECT_EQ(found[0].account, "a") << "an update keeps an item's age";

  KeychainChanges rename;
  rename.account = "b";
  KeychainQuery first = byService("svc");
  first.account = "a";
  // Renaming "a" to "b" would give it the identity of the existing second item.
  EXPECT_EQ(keychain.update(first, rename), platform::kKeychainDuplicateItem);
  // Here both items match and would both become "b". The item already called "b" could take the
  // change alone, but the update must be refused as a whole.
  EXPECT_EQ(keychain.update(byService("svc"), rename), platform::kKeychainDuplicateItem);
  EXPECT_EQ(all(keychain, first).size(), 1u) << "a refused update changes nothing";

  rename.account = "c";
  EXPECT_EQ(keychain.update(first, rename), platform::kKeychainSuccess);
  // The query still asks for account "a", which has just become "c", so nothing matches any more.
  EXPECT_EQ(keychain.update(first, rename), platform::kKeychainItemNotFound);
  // An update without any change is a bad parameter, even though items match the query.
  EXPECT_EQ(keychain.update(byService("svc"), {}), platform::kKeychainBadParameter);
}

void removesEveryMatch(Keychain& keychain, const std::string&) {
  ASSERT_EQ(keychain.add(item("svc", "a", "1")), platform::kKeychainSuccess);
  ASSERT_EQ(keychain.add(item("svc", "b", "2")), platform::kKeychainSuccess);
  ASSERT_EQ(keychain.add(item("keep", "a", "3")), platform::kKeychainSuccess);
  EXPECT_EQ(keychain.remove(byService("svc")), platform::kKeychainSuccess);
  EXPECT_EQ(keychain.remove(byService("svc")), platform::kKeychainItemNotFound);
  EXPECT_EQ(all(keychain, {}).size(), 1u);
}

void refusesTextsThatAreNotUtf8(Keychain& keychain, const std::string&) {
  // 0xc3 opens a two-byte UTF-8 sequence and needs a second byte from 0x80 to 0xbf; 0x28 is
  // outside that range.
  const std::string bad = "\xc3\x28";
  EXPECT_EQ(keychain.add(item(bad, "a", "1")), platform::kKeychainBadParameter);
  EXPECT_EQ(keychain.add(item("svc", bad, "1")), platform::kKeychainBadParameter);
  std::vector<KeychainItem> found;
  EXPECT_EQ(keychain.copyMatching(byService(bad), KeychainMatchLimit::kAll, &found),
            platform::kKeychainBadParameter);
  EXPECT_EQ(keychain.remove(byService(bad)), platform::kKeychainBadParameter);
  // A valid item is stored first so that the update has a match. The refusal below can then only
  // come from the new group's text.
  ASSERT_EQ(keychain.add(item("svc", "a", "1")), platform::kKeychainSuccess);
  KeychainChanges changes;
  changes.accessGroup = bad;
  EXPECT_EQ(keychain.update(byService("svc"), changes), platform::kKeychainBadParameter);
}

}  // namespace

const std::vector<KeychainBehaviour>& keychainBehaviours() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The names also serve as GoogleTest parameter names, so they must be unique and hold
  // only letters, digits and underscores.
  static const std::vector<KeychainBehaviour> behaviours{
      {"AddsAndFindsRawBytesOldestFirst", addsAndFindsRawBytesOldestFirst},
      {"IdentityIsServiceAccountAndGroup", identityIsServiceAccountAndGroup},
      {"MatchesTheGenericAttributeAndAccessibility", matchesTheGenericAttributeAndAccessibility},
      {"UpdatesEveryMatchOrNothing", updatesEveryMatchOrNothing},
      {"RemovesEveryMatch", removesEveryMatch},
      {"RefusesTextsThatAreNotUtf8", refusesTextsThatAreNotUtf8},
  };
  return behaviours;
}

}  // namespace kbtest
