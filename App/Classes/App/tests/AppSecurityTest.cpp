/*
 * Checks password encryption, setup hotspot detection, offers page links and the clearing of
 * stored defaults. The encryption tests make a round trip: the app side encrypts with the public
 * half of a test device key, and the helper below decrypts with the matching device key. Detector
 * tests read from a fake network whose interfaces are changed between assertions, so the order of
 * those steps matters. The remaining tests compare whole URLs or key lists, so an extra or missing
 * piece fails them.
 */
#include <gtest/gtest.h>

#include "App/Classes/App/AppWebPages.h"
#include "App/Classes/App/EncryptionUtils.h"
#include "App/Classes/App/SetupHotspotDetector.h"
#include "App/Classes/App/UserDefaults.h"
#include "SetupLib/Source/SetupBase64.h"
#include "platform/core/Url.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace {

using kbtest::TestDeviceChain;

// Failures come back as marker strings instead of an empty result, because the empty password is
// itself a valid case and must stay distinguishable from a failed decryption.
std::string decryptWithDeviceKey(const std::string& base64) {
  const auto ciphertext = setup_base64DecodedData(base64);
  if (!ciphertext) return "<not base64>";
  const auto plaintext = TestDeviceChain::decryptPkcs1("device", *ciphertext);
  return plaintext ? std::string(plaintext->begin(), plaintext->end()) : "<no decryption>";
}

TEST(EncryptionUtilsTest, TheDeviceDecryptsWhatTheAppEncrypts) {
  const auto key = TestDeviceChain::publicKeyBase64("device");
  for (const std::string& password :
       std::vector<std::string>{"", "hunter2", "pässwörd ✓", std::string(64, 'x')}) {
    SCOPED_TRACE(password);
    const auto first = EncryptionUtils::encryptText(password, key);
    const auto second = EncryptionUtils::encryptText(password, key);
    // ASSERT stops the test here, since the lines below dereference both optionals.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(decryptWithDeviceKey(*first), password);
    // One block each time, with fresh random padding.
    EXPECT_EQ(setup_base64DecodedData(*first)->size(), 256u);
    EXPECT_EQ(first->size(), second->size());
    EXPECT_NE(*first, *second);
  }
}

TEST(EncryptionUtilsTest, UnusableInputAnswersNone) {
  const auto key = TestDeviceChain::publicKeyBase64("device");
  // 2048-bit key: 245 bytes fit, 246 do not (the screen then shows its alert).
  EXPECT_TRUE(EncryptionUtils::encryptText(std::string(245, 'a'), key));
  // PKCS#1 v1.5 padding takes at least 11 bytes of the 256-byte block, which leaves 256 - 11 = 245
  // for the text.
  EXPECT_FALSE(EncryptionUtils::encryptText(std::string(246, 'a'), key));
  EXPECT_FALSE(EncryptionUtils::encryptText("pw", "not base64!"));
  // Valid base64 that decodes to three bytes, so this gets past decoding and fails as a key.
  EXPECT_FALSE(EncryptionUtils::encryptText(
      "pw", setup_base64EncodedString(std::vector<std::uint8_t>{1, 2, 3})));
  EXPECT_FALSE(EncryptionUtils::encryptText("pw", key, EncryptionUtils::kPaddingNone));
}

TEST(EncryptionUtilsTest, KeyBitsAreThePkcs1Key) {
  const auto key = TestDeviceChain::publicKeyBase64("device");
  const auto der = setup_base64DecodedData(key);
  const auto publicKey = platform::PublicKey::fromRsaPublicKey(*der);
  EXPECT_EQ(EncryptionUtils::publicKeyBitsFromPublicKey(*publicKey), *der);
}

TEST(SetupHotspotDetectorTest, RecognisesHotspotsByBssidPrefix) {
  // Letter case, separator style and a dropped leading zero must not matter, yet a bare
  // three-octet prefix is not enough. For d8:4e:31 the fourth octet counts too: ff matches, fe
  // does not.
  const struct {
    const char* bssid;
    bool hotspot;
  } cases[] = {
      {"fa:8f:ca:00:12:ab", true},
      {"FA:8F:CA:00:12:AB", true},
      {"fa:8f:ca:0:12:ab", true},
      {"fa-8f-ca-00-12-ab", true},
      {"d8:4e:31:ff:00:01", true},
      {"d8:4e:31:fe:00:01", false},
      {"fa:8f:cb:00:12:ab", false},
      {"0a:8f:ca:00:12:ab", false},
      {"fa:8f:ca", false},
      {"xx:8f:ca:00:12:ab", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bssid);
    EXPECT_EQ(SetupHotspotDetector::isSetupHotspotBssid(c.bssid), c.hotspot);
  }
}

TEST(SetupHotspotDetectorTest, AnyInterfaceCountsAndNoneMeansOff) {
  auto wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  const SetupHotspotDetector detector(wifi);
  EXPECT_FALSE(detector.isOnSetupNetwork());
  EXPECT_EQ(detector.currentSSID(), std::nullopt);

  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "10:20:30:40:50:60"});
  wifi->setNetwork("wlan1", std::nullopt);
  EXPECT_FALSE(detector.isOnSetupNetwork());
  wifi->setNetwork("wlan2", platform::WifiNetworkInfo{"Living Room", "d8:4e:31:ff:aa:bb"});
  EXPECT_TRUE(detector.isOnSetupNetwork());
  // The hotspot is on wlan2, yet the current SSID is still wlan0's, so this name need not belong
  // to the network that made isOnSetupNetwork true.
  EXPECT_EQ(detector.currentSSID(), "Home");
  EXPECT_TRUE(detector.isConnectedToSSID("Living Room"));
  EXPECT_FALSE(detector.isConnectedToSSID("living room"));
}

TEST(AppWebPagesTest, OffersCodeStaysInsideTheFragment) {
  EXPECT_EQ(AppWebPages::offersPageURL("AB12-cd"),
            "https://offers.kestrelbox.example/kestrelbox/offers/#code/AB12-cd");
  EXPECT_EQ(AppWebPages::offersPageURL(""),
            "https://offers.kestrelbox.example/kestrelbox/offers/#code/");
  const auto hostile = AppWebPages::offersPageURL("x/../../evil?y=1#z @\"<");
  EXPECT_EQ(hostile,
            "https://offers.kestrelbox.example/kestrelbox/offers/"
            "#code/x%2F..%2F..%2Fevil%3Fy%3D1%23z%20%40%22%3C");
  // Parsing the result again shows that the escaped slashes, question mark and hash could not
  // alter the host or path.
  const auto url = platform::Url::parse(hostile);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host(), "offers.kestrelbox.example");
  EXPECT_EQ(url->path(), "/kestrelbox/offers/");
}

TEST(AppUserDefaultsTest, ClearAllDefaultsRemovesTheSignInKeysOnly) {
  auto defaults = std::make_shared<platform::UserDefaults>("");
  defaults->setString("kVeltraAuthDefaultKeySSOIdentityUserID", "12345");
  defaults->setString("kVeltraAuthDefaultKeyOther", "x");
  defaults->setBool("AgreedToTermsOfService", true);
  // Shares only part of the prefix: without the trailing "Key" it must survive, while
  // kVeltraAuthDefaultKeyOther is removed.
  defaults->setString("kVeltraAuthDefault", "not a sign-in key");
  UserDefaults::clearAllDefaults(defaults);
  EXPECT_EQ(defaults->keys(),
            (std::vector<std::string>{"AgreedToTermsOfService", "kVeltraAuthDefault"}));
}

}  // namespace
