/*
 * Tests a hand-over of URLs between apps in which the real URL waits in the keychain and only a
 * token travels. secureURLFromURL stores one entry (sender, original URL, token) and returns a URL
 * that carries the token; originalURLFromSecureURL gives the original back when token and sender
 * both match, and uses the entry up. The functions are static and meet only in the shared
 * keychain, so the fixture puts an in-memory one there for each test.
 */
#include "app-interop/VSHRoutanaKitKeychain.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/security/MemoryKeychain.h"

namespace {

using platform::Url;

constexpr const char* kThisApp = "com.veltra.Kestrelbox";  // the test bundle's identifier

class VSHRoutanaKitKeychainTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Keychain::setShared(keychain); }
  void TearDown() override { platform::Keychain::setShared(nullptr); }

  // The text before the first dot, "TEAM1", is what bundleSeedID must find and what must prefix
  // the shared access group. The rest equals kThisApp, the sender expected in stored entries.
  std::shared_ptr<platform::MemoryKeychain> keychain =
      std::make_shared<platform::MemoryKeychain>("TEAM1.com.veltra.Kestrelbox");
  const Url real = *Url::parse("vmaps://place?token=secret");
};

TEST_F(VSHRoutanaKitKeychainTest, TokensAreTenHexDigitsFromTheSecureSource) {
  std::set<std::string> tokens;
  for (int i = 0; i < 50; ++i) {
    const std::string token = VSHRoutanaKitKeychain::randomToken();
    ASSERT_EQ(token.size(), 10u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    tokens.insert(token);
  }
  // The set drops repeats, so 50 left means 50 different tokens. Ten hex digits are 40 bits: 1225
  // pairs among 2^40 values make a chance repeat about one in a billion.
  EXPECT_EQ(tokens.size(), 50u);
}

TEST_F(VSHRoutanaKitKeychainTest, TokenOnlyFromTheExactSecureForm) {
  const struct {
    const char* url;
    std::optional<std::string> token;
  } cases[] = {
      {"a://routanakit-secure/0123456789", "0123456789"},
      {"a://routanakit-secure/x/abcdef0123", "abcdef0123"},
      {"a://RoutanaKit-Secure/0123456789", std::nullopt},
      {"a://routanakit-secure/ABCDEF0123", std::nullopt},
      {"a://routanakit-secure/012345678", std::nullopt},
      {"a://routanakit-secure/x0123456789", std::nullopt},
      {"a://other/0123456789", std::nullopt},
  };
  // The rows show that the host is matched with its case, that further path parts may come before
  // the token, and that the last part must be the token as a whole: "x0123456789" fails although
  // it ends in ten valid digits.
  for (const auto& c : cases) {
    EXPECT_EQ(VSHRoutanaKitKeychain::tokenIDFromSecureURL(*Url::parse(c.url)), c.token) << c.url;
  }
}

TEST_F(VSHRoutanaKitKeychainTest, SecureURLStoresTheEntryInTheSharedGroup) {
  const auto secure = VSHRoutanaKitKeychain::secureURLFromURL(real);
  ASSERT_TRUE(secure);
  EXPECT_EQ(secure->scheme(), "vmaps");
  EXPECT_EQ(secure->host(), "routanakit-secure");
  const auto token = VSHRoutanaKitKeychain::tokenIDFromSecureURL(*secure);
  ASSERT_TRUE(token);
  EXPECT_EQ(secure->absoluteString().find("secret"), std::string::npos);

  EXPECT_EQ(VSHRoutanaKitKeychain::currentSecureURLEntry(),
            (VSHSecureURLEntry{kThisApp, real.absoluteString(), *token}));
  std::vector<platform::KeychainItem> items;
  // Only the account is set, so an item left under another service or group would be found too and
  // break the count of one.
  platform::KeychainQuery query;
  query.account = "SecureURL";
  ASSERT_EQ(keychain->copyMatching(query, platform::KeychainMatchLimit::kAll, &items), 0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].accessGroup, "TEAM1.com.veltra.common.RoutanaKit");
  EXPECT_EQ(items[0].service, "com.veltra.RoutanaKit.SecureURL");
  EXPECT_EQ(VSHRoutanaKitKeychain::bundleSeedID(), "TEAM1");
}

TEST_F(VSHRoutanaKitKeychainTest, ResolvesOnceForTheRightTokenAndSender) {
  const auto first = *VSHRoutanaKitKeychain::secureURLFromURL(*Url::parse("a://first"));
  // There is one slot: storing the second URL replaces the entry of the first, whose token is dead
  // from here on.
  const auto second = *VSHRoutanaKitKeychain::secureURLFromURL(real);
  auto entry = VSHRoutanaKitKeychain::currentSecureURLEntry();
  // Only the second entry exists.
  EXPECT_FALSE(VSHRoutanaKitKeychain::originalURLFromSecureURL(first, kThisApp, entry));
  EXPECT_FALSE(VSHRoutanaKitKeychain::originalURLFromSecureURL(second, "com.other", entry));
  EXPECT_TRUE(VSHRoutanaKitKeychain::currentSecureURLEntry());  // still there

  EXPECT_EQ(VSHRoutanaKitKeychain::originalURLFromSecureURL(second, kThisApp, entry), real);
  // The local entry was read before the exchange, so the keychain is read again to see that
  // success removed it.
  entry = VSHRoutanaKitKeychain::currentSecureURLEntry();
  EXPECT_FALSE(entry);
  EXPECT_FALSE(VSHRoutanaKitKeychain::originalURLFromSecureURL(second, kThisApp, entry));

  // The URL comes first here and the sender second, the other way round from VSHSecureURLEntry's
  // own initializer.
  const auto mock = VSHRoutanaKitKeychain::mockSecureURLEntryWithURL("b://x", "s", "0123456789");
  EXPECT_EQ(VSHRoutanaKitKeychain::originalURLFromSecureURL(
                *Url::parse("b://routanakit-secure/0123456789"), "s", mock),
            *Url::parse("b://x"));
}

TEST_F(VSHRoutanaKitKeychainTest, ClearingForASenderLeavesOthersEntries) {
  VSHRoutanaKitKeychain::secureURLFromURL(real);
  VSHRoutanaKitKeychain::clearSecureURLEntryForSourceApplication("com.other");
  EXPECT_TRUE(VSHRoutanaKitKeychain::currentSecureURLEntry());
  VSHRoutanaKitKeychain::clearSecureURLEntryForSourceApplication(kThisApp);
  EXPECT_FALSE(VSHRoutanaKitKeychain::currentSecureURLEntry());
  VSHRoutanaKitKeychain::secureURLFromURL(real);
  // No sender given means whoever stored the entry, so it goes without a comparison.
  VSHRoutanaKitKeychain::clearSecureURLEntryForSourceApplication(std::nullopt);
  EXPECT_FALSE(VSHRoutanaKitKeychain::currentSecureURLEntry());
}

}  // namespace
