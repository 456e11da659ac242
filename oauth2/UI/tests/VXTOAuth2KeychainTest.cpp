/*
 * Checks how tokens are kept, first through the keychain wrapper alone and then through the web
 * screen's static functions that use it. Both tests run against an in-memory keychain installed as
 * the shared one, and look at its raw items to see what was really written or removed.
 */
#include "oauth2/UI/VXTOAuth2Keychain.h"

#include <gtest/gtest.h>

#include "oauth2/UI/VXTOAuth2ViewControllerTouch.h"
#include "platform/security/MemoryKeychain.h"

namespace {

class VXTOAuth2KeychainTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so the store exists by now.
  VXTOAuth2KeychainTest() { platform::Keychain::setShared(store); }
  ~VXTOAuth2KeychainTest() override { platform::Keychain::setShared(nullptr); }

  std::vector<platform::KeychainItem> items() {
    std::vector<platform::KeychainItem> found;
    // An empty query with no limit on matches lists the whole store.
    store->copyMatching({}, platform::KeychainMatchLimit::kAll, &found);
    return found;
  }

  std::shared_ptr<platform::MemoryKeychain> store =
      std::make_shared<platform::MemoryKeychain>("local.test");
  VXTOAuth2Keychain keychain;
};

TEST_F(VXTOAuth2KeychainTest, StoresOnePasswordPerServiceAndAccount) {
  // Starts with values no failure gives, so the later checks prove that the call filled it in.
  platform::Error error("none", 0);
  ASSERT_TRUE(keychain.setPassword("first", "svc", std::nullopt, "acct", &error));
  ASSERT_TRUE(keychain.setPassword("second", "svc", std::nullopt, "acct", &error));
  // The second save replaced the first item instead of adding another.
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].generic, std::vector<std::uint8_t>({'O', 'A', 'u', 't', 'h'}));
  // No accessibility was passed, so this is the wrapper's default.
  EXPECT_EQ(items()[0].accessibility,
            platform::KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly);
  EXPECT_EQ(keychain.passwordForService("svc", "acct", &error), "second");

  struct Case {
    std::string password, service, account;
  };
  // Each case leaves out one of the three strings. The first two name no complete item; the third
  // matches the stored one, which is why the store ends up empty.
  for (const auto& c :
       std::vector<Case>{{"p", "", "acct"}, {"p", "svc", ""}, {"", "svc", "acct"}}) {
    EXPECT_FALSE(keychain.setPassword(c.password, c.service, std::nullopt, c.account, &error));
    EXPECT_EQ(error.domain(), kVXTOAuth2KeychainErrorDomain);
    EXPECT_EQ(error.code(), -1301);
  }
  EXPECT_TRUE(items().empty()) << "an empty password removes the item";
  EXPECT_EQ(keychain.passwordForService("svc", "acct", &error), std::nullopt);
  EXPECT_EQ(error.code(), platform::kKeychainItemNotFound);
}

TEST_F(VXTOAuth2KeychainTest, TheWebScreenKeepsOnlyAuthorizableTokens) {
  auto authentication = VXTOAuth2Authentication::create();
  authentication->setAccessToken("access");
  authentication->setRefreshToken("refresh");
  ASSERT_TRUE(authentication->canAuthorize().value_or(false));
  ASSERT_TRUE(VXTOAuth2ViewControllerTouch::saveParamsToKeychainForName(
      "app.tokens", platform::KeychainAccessibility::kWhenUnlocked, authentication));
  // The screen passes its fixed account name, and the item name becomes the service.
  EXPECT_EQ(items().at(0).account, "OAuth");
  EXPECT_EQ(items().at(0).accessibility, platform::KeychainAccessibility::kWhenUnlocked);

  const auto restored =
      VXTOAuth2ViewControllerTouch::authForVeltraFromKeychainForName("app.tokens", "c", "s");
  EXPECT_EQ(restored->refreshToken(), "refresh");
  EXPECT_EQ(restored->accessToken(), std::nullopt) << "the access token is fetched again";

  platform::Error error("none", 0);
  // A new authentication holds no tokens and cannot authorise. The save is refused, but only after
  // the old item has been removed.
  EXPECT_FALSE(VXTOAuth2ViewControllerTouch::saveParamsToKeychainForName(
      "app.tokens", std::nullopt, VXTOAuth2Authentication::create(), &error));
  EXPECT_EQ(error.domain(), kVXTOAuth2ErrorDomain);
  EXPECT_EQ(error.code(), kVXTOAuth2ErrorTokenUnsaved);
  EXPECT_TRUE(items().empty()) << "the old item is gone";
}

}  // namespace
