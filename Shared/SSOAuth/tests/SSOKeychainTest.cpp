/*
 * Checks how identities, the device identifier and optional data are kept in the keychain, using a
 * scripted keychain that can be told to fail and that counts its writes. Tests go through the
 * library's functions and then look at the raw items, or plant raw items and read them through the
 * library. The failure tables are keyed by service, so one kind of item can fail while the rest
 * keep working. Reading can also write, since items with an old accessibility are upgraded on the
 * way.
 */
#include "Shared/SSOAuth/SSOKeychain.h"

#include <gtest/gtest.h>

#include <map>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOIdentityPrivate.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"
#include "Shared/SSOAuth/tests/ScriptedKeychain.h"
#include "platform/core/Uuid.h"

namespace {

using platform::Keychain;
using platform::KeychainAccessibility;
using platform::KeychainItem;
using platform::KeychainMatchLimit;
using platform::KeychainQuery;
using platform::KeychainStatus;

std::vector<uint8_t> bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string text(const std::vector<uint8_t>& data) {
  return std::string(data.begin(), data.end());
}

// Builds a raw item to be added straight to the keychain, which lets a test choose a group, a text
// or an accessibility that the library would not write itself.
KeychainItem identityItem(const std::string& group, const std::string& account,
                          const std::string& data) {
  KeychainItem item;
  item.service = SSOKeychain::kIdentityService;
  item.account = account;
  item.accessGroup = group;
  item.data = bytes(data);
  return item;
}

class SSOKeychainTest : public ::testing::Test {
 protected:
  // The identity exists only in memory; nothing reaches the keychain until a test writes it.
  std::shared_ptr<SSOIdentityPrivate> identity(const std::string& userID, const std::string& email,
                                               const std::string& refreshToken) {
    auto identity = SSOIdentityPrivate::create(configuration);
    identity->auth()->setUserID(userID);
    identity->auth()->setUserEmail(email);
    identity->auth()->setRefreshToken(refreshToken);
    return identity;
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : environment.systemLog->entries(std::nullopt))
      lines.push_back(entry.message);
    return lines;
  }

  SSOTestEnvironment environment;
  // This is the same object the environment holds, so failures scripted here are the ones the
  // library meets.
  std::shared_ptr<ScriptedKeychain> keychain = environment.keychain;
  std::shared_ptr<SSOConfiguration> configuration = SSOTestEnvironment::configuration();
};

TEST_F(SSOKeychainTest, StoresIdentitiesInTheSharedGroupAsFormText) {
  ASSERT_TRUE(SSOKeychain::writeIdentity(*identity("111", "a@b.c", "r/1"), nullptr));
  ASSERT_TRUE(SSOKeychain::writeIdentity(*identity("222", "d@e.f", "r2"), nullptr));
  EXPECT_EQ(SSOKeychain::accessGroup(), "local.com.veltra.common.SSO");

  // Asking for the access group leaves a probe item behind. The library learns the prefix, here
  // local, from it and puts that in front of the shared group's name.
  const auto probe =
      keychain->find(SSOKeychain::kPrefixProbeService, SSOKeychain::kPrefixProbeAccount);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->accessibility, KeychainAccessibility::kAlways);
  const auto stored = keychain->find(SSOKeychain::kIdentityService, "111");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->accessGroup, "local.com.veltra.common.SSO");
  EXPECT_EQ(stored->accessibility, KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly);
  // The fields are stored as form text with their values percent-encoded, so r/1 becomes r%2F1 and
  // the @ becomes %40.
  EXPECT_EQ(text(stored->data), "refreshToken=r%2F1&userEmail=a%40b.c&userID=111");

  // Writing again updates the item in place.
  ASSERT_TRUE(SSOKeychain::writeIdentity(*identity("111", "a@b.c", "r3"), nullptr));
  const auto identities = SSOKeychain::identitiesForConfiguration(configuration, nullptr);
  ASSERT_TRUE(identities);
  // Three writes leave two items, because the second write for account 111 replaced the data of
  // the first.
  ASSERT_EQ(identities->size(), 2u);
  const auto& first = identities->at("111");
  EXPECT_EQ(first->auth()->refreshToken(), "r3");
  EXPECT_EQ(first->userEmail(), "a@b.c");
  EXPECT_EQ(first->displayIndex(), 0);
  EXPECT_TRUE(first->hasValidAuth());
  // Having a valid stored authentication does not make an identity signed in; reading leaves that
  // flag off.
  EXPECT_FALSE(first->isSignedIn());
  EXPECT_EQ(identities->at("222")->displayIndex(), 1);
}

TEST_F(SSOKeychainTest, WithoutAPrefixItemsAreFoundInEveryGroupAndTheLaterOneWins) {
  // Finding the probe and adding it must both fail, otherwise the library could still learn the
  // prefix. The identity service is not scripted, so its items remain readable.
  keychain->failCopy[SSOKeychain::kPrefixProbeService] = platform::kKeychainInteractionNotAllowed;
  keychain->failAdd[SSOKeychain::kPrefixProbeService] = platform::kKeychainInteractionNotAllowed;
  EXPECT_EQ(SSOKeychain::accessGroup(), std::nullopt);
  ASSERT_EQ(
      keychain->add(identityItem("one.group", "7", "refreshToken=old&userEmail=x%40y&userID=7"),
                    nullptr),
      platform::kKeychainSuccess);
  ASSERT_EQ(keychain->add(identityItem("other.group", "8", "refreshToken=r&userID=8"), nullptr),
            platform::kKeychainSuccess);
  ASSERT_EQ(
      keychain->add(identityItem("two.group", "7", "refreshToken=new&userEmail=x%40y&userID=7"),
                    nullptr),
      platform::kKeychainSuccess);

  const auto identities = SSOKeychain::identitiesForConfiguration(configuration, nullptr);
  ASSERT_TRUE(identities);
  ASSERT_EQ(identities->size(), 1u) << "the item without an e-mail is left out";
  EXPECT_EQ(identities->at("7")->auth()->refreshToken(), "new");
  // The index is the item's position among everything found, counting skipped and replaced items:
  // the old item is 0, the one without an e-mail is 1 and the winner is 2.
  EXPECT_EQ(identities->at("7")->displayIndex(), 2);
  EXPECT_EQ(logLines().front(), "Unable to get keychain item to determine bundle prefix: -25308");
}

TEST_F(SSOKeychainTest, ReadingUpgradesTheAccessibilityOfOldItems) {
  auto item =
      identityItem("local.com.veltra.common.SSO", "5", "refreshToken=r&userEmail=e&userID=5");
  // An accessibility other than the one the library writes is what makes the read below update the
  // item.
  item.accessibility = KeychainAccessibility::kWhenUnlocked;
  ASSERT_EQ(keychain->add(item, nullptr), platform::kKeychainSuccess);
  ASSERT_TRUE(SSOKeychain::identitiesForConfiguration(configuration, nullptr));
  EXPECT_EQ(keychain->find(SSOKeychain::kIdentityService, "5")->accessibility,
            KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly);
}

TEST_F(SSOKeychainTest, FailuresReturnKeychainErrorsAndLogNoSecrets) {
  platform::Error error("none", 0);
  // An empty keychain is reported as a failure with the item-not-found code rather than as an
  // empty set of accounts.
  EXPECT_FALSE(SSOKeychain::identitiesForConfiguration(configuration, &error));
  EXPECT_EQ(error.domain(), kSSOKeychainErrorDomain);
  EXPECT_EQ(error.code(), platform::kKeychainItemNotFound);
  EXPECT_EQ(error.localizedDescription(),
            "Your accounts could not be read from or saved to this device's keyring.");

  // This is turned down as an error of the library itself and not of the keychain, since the
  // identity has no authentication to store.
  EXPECT_FALSE(SSOKeychain::writeIdentity(*SSOIdentityPrivate::create(configuration), &error));
  EXPECT_EQ(error.domain(), kSSOErrorDomain);
  EXPECT_EQ(error.code(), kSSOErrorIdentityNotSignedIn);
  EXPECT_EQ(error.userInfoString(kSSODebugDescriptionKey),
            "Attempted to write an identity with no auth token.");

  auto item = identityItem("local.com.veltra.common.SSO", "5",
                           "refreshToken=top-secret&userEmail=e&userID=5");
  item.accessibility = KeychainAccessibility::kWhenUnlocked;
  ASSERT_EQ(keychain->add(item, nullptr), platform::kKeychainSuccess);
  keychain->failUpdate[SSOKeychain::kIdentityService] = platform::kKeychainInteractionNotAllowed;
  // The read tries to upgrade the item and that update fails, yet the accounts are still returned.
  // The write that follows needs the same update and does report the failure.
  EXPECT_TRUE(SSOKeychain::identitiesForConfiguration(configuration, nullptr));
  EXPECT_FALSE(SSOKeychain::writeIdentity(*identity("5", "e", "top-secret"), &error));
  EXPECT_EQ(error.code(), platform::kKeychainInteractionNotAllowed);

  const auto lines = logLines();
  // The complete log is compared, so a line holding the token or the e-mail address would fail the
  // test. The lines give the service, the account id and the status.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Keychain Error: Unable to update values: -25308",
                       "Error updating keychain: com.veltra.common.SSO 5 -25308",
                       "Keychain Error: Unable to update values: -25308",
                   }));
}

TEST_F(SSOKeychainTest, TheDeviceIdentifierOutlivesNoIdentity) {
  environment.deviceFacts->vendorIdentifier =
      platform::Uuid::parse("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  const auto userIdentity = identity("1", "a@b.c", "r");
  // The identity is stored so that there is one to remove later; taking away the last one is what
  // clears the identifier.
  ASSERT_TRUE(SSOKeychain::writeIdentity(*userIdentity, nullptr));
  const std::string first = SSOKeychain::generatedDeviceIdentifier();
  EXPECT_EQ(first, "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  EXPECT_EQ(
      text(keychain
               ->find(SSOKeychain::kDeviceIdentifierService, SSOKeychain::kDeviceIdentifierAccount)
               ->data),
      first);
  // The identifier is kept in the keychain and also copied to the user defaults, which serve when
  // the keychain cannot be read.
  EXPECT_EQ(environment.defaults->stringForKey(SSOKeychain::kDeviceIdentifierDefaultsKey), first);

  // Removing the last identity removes the identifier; the next read does not take the old
  // value from the user defaults but makes a new one (no vendor identifier: a random UUID).
  ASSERT_TRUE(SSOKeychain::removeIdentity(*userIdentity, nullptr));
  EXPECT_FALSE(
      keychain->find(SSOKeychain::kDeviceIdentifierService, SSOKeychain::kDeviceIdentifierAccount));
  environment.deviceFacts->vendorIdentifier.reset();
  const std::string second = SSOKeychain::generatedDeviceIdentifier();
  EXPECT_NE(second, first);
  EXPECT_TRUE(platform::Uuid::parse(second));
  EXPECT_TRUE(
      keychain->find(SSOKeychain::kDeviceIdentifierService, SSOKeychain::kDeviceIdentifierAccount));

  // A keychain that can't be read falls back on the user defaults and writes nothing.
  keychain->failCopy[SSOKeychain::kDeviceIdentifierService] =
      platform::kKeychainInteractionNotAllowed;
  // The count is taken just before the read, so any attempt to store the identifier again would
  // show up as a difference.
  const int writes = keychain->writes;
  EXPECT_EQ(SSOKeychain::generatedDeviceIdentifier(), second);
  EXPECT_EQ(keychain->writes, writes);
}

TEST_F(SSOKeychainTest, KeepsOptionalDataPerAccountAndWritesOnlyChanges) {
  const auto first = identity("1", "a@b.c", "r");
  const auto second = identity("2", "d@e.f", "r");
  ASSERT_TRUE(SSOKeychain::setOptionalData(bytes("Ada"), "fullName", first.get(), nullptr));
  ASSERT_TRUE(SSOKeychain::setOptionalData(bytes("x"), "lastUsed", first.get(), nullptr));
  ASSERT_TRUE(SSOKeychain::setOptionalData(bytes("Bob"), "fullName", second.get(), nullptr));
  ASSERT_TRUE(SSOKeychain::setOptionalData(bytes("shared"), "table", nullptr, nullptr));
  // Data stored without an identity goes under the account name All, and the key becomes the end
  // of the service name.
  EXPECT_TRUE(keychain->find("com.veltra.sso.optional.1.table", "All"));

  const int writes = keychain->writes;
  ASSERT_TRUE(SSOKeychain::setOptionalData(bytes("Ada"), "fullName", first.get(), nullptr));
  EXPECT_EQ(keychain->writes, writes) << "equal data is not written again";
  EXPECT_EQ(SSOKeychain::optionalDataForKey("fullName", first.get()), bytes("Ada"));

  SSOKeychain::removeAllOptionalDataForIdentity(first.get());
  // Removal covers every key of the first account but must leave the second account's value under
  // the same key, as checked below.
  EXPECT_EQ(SSOKeychain::optionalDataForKey("fullName", first.get()), std::nullopt);
  EXPECT_EQ(SSOKeychain::optionalDataForKey("lastUsed", first.get()), std::nullopt);
  EXPECT_EQ(SSOKeychain::optionalDataForKey("fullName", second.get()), bytes("Bob"));
  SSOKeychain::removeOptionalDataForKey("fullName", second.get());
  EXPECT_EQ(SSOKeychain::optionalDataForKey("fullName", second.get()), std::nullopt);

  EXPECT_EQ(SSOKeychain::authAdviceState(), std::nullopt);
  ASSERT_TRUE(SSOKeychain::setAuthAdviceState("opaque", nullptr));
  EXPECT_EQ(SSOKeychain::authAdviceState(), "opaque");
}

TEST_F(SSOKeychainTest, AnIdentityReadFromTheKeychainTakesItsStoredFullName) {
  const auto stored = identity("9", "a@b.c", "r");
  ASSERT_TRUE(SSOKeychain::writeIdentity(*stored, nullptr));
  // The name is kept as optional data under its own key, not in the identity's item, and reading
  // the identities brings the two together.
  ASSERT_TRUE(SSOKeychain::setOptionalData(
      bytes("Ada Lovelace"), SSOIdentityPrivate::kFullNameDataKey, stored.get(), nullptr));
  const auto identities = SSOKeychain::identitiesForConfiguration(configuration, nullptr);
  ASSERT_TRUE(identities);
  EXPECT_EQ(identities->at("9")->userFullName(), "Ada Lovelace");
}

}  // namespace
