/*
 * Checks device verification from the whole reply down to its parts: certificate chain, signed
 * data, certificate subject, PEM parsing, digest, key encoding and the four-character code. Test
 * devices are signed with a fixture chain, turned into a reply and loaded into a device object,
 * which is then verified against the nonce that was sent. A case can spoil the device before
 * signing or the reply afterwards. The later tests call the helper functions directly and compare
 * them with fixed or independently computed values.
 */
#include "SetupLib/Source/PlixSecurityUtils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "SetupLib/Source/SetupBase64.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace {

using kbtest::TestDeviceChain;
using platform::Json;
using SignedDeviceInfo = TestDeviceChain::SignedDeviceInfo;

// The nonce the verifier is told was sent. The fixture's default nonce has to match it, or even
// the genuine cases would fail.
constexpr const char* kSentNonce = "6e6f6e6365";

SetupPlixDevice deviceFromReply(const Json& reply) {
  SetupPlixDevice device("192.168.255.249");
  // Altered replies must still load, so that a rejection in the table comes from verification and
  // not from parsing.
  EXPECT_TRUE(device.updateWithDeviceInfo(reply));
  return device;
}

// changeDevice acts before the reply is signed, so its result is consistently signed; changeReply
// acts afterwards, so the signature no longer covers what it changes.
struct IntegrityCase {
  const char* what;
  std::function<void(SignedDeviceInfo&)> changeDevice;
  std::function<void(Json&)> changeReply;
  bool genuine;
};

TEST(PlixSecurityUtilsTest, VerifiesOnlyGenuineFreshlySignedDevices) {
  // Generic so that the same lambda fits both function types in the table.
  const auto none = [](auto&) {};
  const IntegrityCase cases[] = {
      {"genuine first generation", none, none, true},
      {"genuine, sends its intermediate", [](auto& d) { d.intermediates = {"sorvik_gen1_ica"}; },
       none, true},
      {"genuine later generation",
       [](auto& d) {
         // The certificate shown and the key that signs must change together; changing only the
         // signer is a failing case of its own below.
         d.certificate = d.signer = "device_gen2";
         d.intermediates = {"gen2_ica"};
         // The certificate names one hotspot, so the BSSID must change with it. The "certificate
         // of another hotspot" case leaves this line out and fails.
         d.hotspotBssid = "FA:8F:CA:00:12:AC";
       },
       none, true},
      {"later generation without its intermediate",
       [](auto& d) {
         // Matches the genuine later generation except for the missing intermediate, so the gap in
         // the chain is the one reason to fail.
         d.certificate = d.signer = "device_gen2";
         d.hotspotBssid = "FA:8F:CA:00:12:AC";
       },
       none, false},
      {"self-signed", [](auto& d) { d.certificate = d.signer = "device_selfsigned"; }, none, false},
      {"self-made authority offered as intermediate",
       [](auto& d) {
         // The chain is complete here, but it ends at an authority that is not an anchor. An
         // intermediate sent by the device may link a chain but cannot vouch for it.
         d.certificate = d.signer = "device_rogue";
         d.intermediates = {"rogue_ca"};
       },
       none, false},
      {"certificate of another hotspot",
       [](auto& d) {
         d.certificate = d.signer = "device_gen2";
         d.intermediates = {"gen2_ica"};
       },
       none, false},
      {"BSSID in lower case", [](auto& d) { d.hotspotBssid = "fa:8f:ca:00:12:ab"; }, none, false},
      {"signed by another key", [](auto& d) { d.signer = "device_gen2"; }, none, false},
      {"replayed with an old nonce", [](auto& d) { d.nonce = "01d"; }, none, false},
      {"signed data altered", none,
       [](Json& r) {
         auto data = *setup_base64DecodedData(r["sign"]["signed_data"].get<std::string>());
         // Flips one bit of the decoded bytes and encodes them again, so the text is still valid
         // Base64 and only the signature check can notice.
         data[5] ^= 1;
         r["sign"]["signed_data"] = setup_base64EncodedString(data);
       },
       false},
      {"name changed after signing", none, [](Json& r) { r["name"] = "Kitchen"; }, false},
      {"no certificate", none, [](Json& r) { r["sign"].erase("certificate"); }, false},
      {"no signed data", none, [](Json& r) { r["sign"].erase("signed_data"); }, false},
      {"undecodable signed data", none, [](Json& r) { r["sign"]["signed_data"] = "@@"; }, false},
      {"no nonce", none, [](Json& r) { r["sign"].erase("nonce"); }, false},
      {"no BSSID", none, [](Json& r) { r.erase("hotspot_bssid"); }, false},
      {"no public key", none, [](Json& r) { r.erase("public_key"); }, false},
      {"unreadable intermediate", none,
       [](Json& r) { r["sign"]["intermediate_certs"] = Json::array({"garbage"}); }, false},
  };
  for (const auto& integrityCase : cases) {
    // A fresh genuine device for each case, so one case's changes do not reach the next.
    SignedDeviceInfo info;
    integrityCase.changeDevice(info);
    Json reply = info.reply();
    integrityCase.changeReply(reply);
    const auto device = deviceFromReply(reply);
    EXPECT_EQ(PlixSecurityUtils::verifyDeviceIntegrity(device, kSentNonce), integrityCase.genuine)
        << integrityCase.what;
  }
  const auto genuine = deviceFromReply(SignedDeviceInfo().reply());
  // The same device passes with the nonce it signed, so the nonce alone causes this failure.
  EXPECT_FALSE(PlixSecurityUtils::verifyDeviceIntegrity(genuine, "another nonce"));
  // This device never received a reply, so there is nothing to verify.
  EXPECT_FALSE(PlixSecurityUtils::verifyDeviceIntegrity(SetupPlixDevice("10.0.0.1"), ""));
}

TEST(PlixSecurityUtilsTest, AnchorsComeFromTheConfiguredDirectory) {
  const auto genuine = deviceFromReply(SignedDeviceInfo().reply());
  // mkdtemp needs the six X at the end and overwrites them in place, so afterwards the string
  // holds the real directory name.
  std::string pattern = (std::filesystem::temp_directory_path() / "kb-no-anchors-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // An empty directory offers no anchors, so even a genuine device fails.
  setenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey, pattern.c_str(), 1);
  EXPECT_FALSE(PlixSecurityUtils::verifyDeviceIntegrity(genuine, kSentNonce));
  std::filesystem::remove(pattern);
  // The same device passes once the directory holds the anchors, so the setting takes effect
  // between calls and is not fixed by the first one.
  setenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey, TestDeviceChain::path("").c_str(), 1);
  EXPECT_TRUE(PlixSecurityUtils::verifyDeviceIntegrity(genuine, kSentNonce));
  // Without the variable the default anchors apply again, and later tests are not affected by this
  // one.
  unsetenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey);
  EXPECT_TRUE(PlixSecurityUtils::verifyDeviceIntegrity(genuine, kSentNonce));
}

TEST(PlixSecurityUtilsTest, BssidMustBeTheSecondOfExactlyTwoSubjectWords) {
  // The colons are removed before comparing: FA:8F:CA:00:12:AB must equal the word FA8FCA0012AB,
  // including case.
  const std::optional<std::string> bssid = "FA:8F:CA:00:12:AB";
  EXPECT_TRUE(
      PlixSecurityUtils::validatePlixCertificateCommonName("Kestrelbox FA8FCA0012AB", bssid));
  // In order: three words, an empty word between two spaces, a single word, lower case, and a
  // different last digit.
  for (const char* subject :
       {"Kestrelbox Box FA8FCA0012AB", "Kestrelbox  FA8FCA0012AB", "FA8FCA0012AB",
        "Kestrelbox fa8fca0012ab", "Kestrelbox FA8FCA0012AC"}) {
    EXPECT_FALSE(PlixSecurityUtils::validatePlixCertificateCommonName(subject, bssid)) << subject;
  }
  EXPECT_FALSE(PlixSecurityUtils::validatePlixCertificateCommonName("Kestrelbox ", ""));
  // Without its colons this BSSID is empty and would equal the empty word after the trailing
  // space, so an empty BSSID has to be refused outright.
  EXPECT_FALSE(PlixSecurityUtils::validatePlixCertificateCommonName("Kestrelbox ", ":::"));
  EXPECT_FALSE(PlixSecurityUtils::validatePlixCertificateCommonName(std::nullopt, bssid));
}

TEST(PlixSecurityUtilsTest, PemConversionNeedsBothMarkersInOrder) {
  const std::string pem = TestDeviceChain::certificatePem("device");
  const auto certificate = PlixSecurityUtils::createDERCertificateFromPEMString(pem);
  ASSERT_TRUE(certificate);
  EXPECT_EQ(certificate->derData(), TestDeviceChain::certificateDer("device"));
  // Text before the opening marker is skipped.
  EXPECT_TRUE(PlixSecurityUtils::createDERCertificateFromPEMString("junk before\n" + pem));

  const auto begin = pem.find("-----END");
  EXPECT_FALSE(PlixSecurityUtils::createDERCertificateFromPEMString(pem.substr(0, begin)));
  // Both markers are present but the closing one comes first, so finding each of them separately
  // is not enough.
  EXPECT_FALSE(PlixSecurityUtils::createDERCertificateFromPEMString(pem.substr(begin) +
                                                                    pem.substr(0, begin)));
  EXPECT_FALSE(PlixSecurityUtils::createDERCertificateFromPEMString(std::nullopt));
  // The markers are right, but the text between them is not Base64.
  EXPECT_FALSE(PlixSecurityUtils::createDERCertificateFromPEMString(
      "-----BEGIN CERTIFICATE-----\n%%%\n-----END CERTIFICATE-----"));
}

TEST(PlixSecurityUtilsTest, DigestNeedsAllFiveTexts) {
  // Empty texts count as present; a missing one gives no digest at all.
  EXPECT_TRUE(PlixSecurityUtils::calculateDeviceDigestFromName("", "", "", "", ""));
  EXPECT_FALSE(PlixSecurityUtils::calculateDeviceDigestFromName("n", "i", "b", std::nullopt, "x"));
  // SHA-1 of "a,b,c,d,e".
  const auto digest = PlixSecurityUtils::calculateDeviceDigestFromName("a", "b", "c", "d", "e");
  EXPECT_EQ(setup_base64EncodedString(*digest), "A5pxFLi29gPsztz2uEl9U48jpNM=");
}

std::vector<std::uint8_t> wifiKey() {
  return *setup_base64DecodedData(TestDeviceChain::readFile("device_wifi_pkcs1.b64"));
}

TEST(PlixSecurityUtilsTest, WrapsPkcs1KeysAsTheLibraryEncodesThem) {
  const auto key = wifiKey();
  // The lengths below follow from this size: 270 bytes plus the byte for unused bits make 271, or
  // 0x010F. With 4 bytes of bit string header and 15 of algorithm identifier that is 290, or
  // 0x0122.
  ASSERT_EQ(key.size(), 270u);
  const auto spki = PlixSecurityUtils::generateRSAPublicKey(key);
  const std::vector<std::uint8_t> head(spki.begin(), spki.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::uint8_t>{0x30, 0x82, 0x01, 0x22}));
  // The bit string starts at 19, after the 4-byte outer header and the 15-byte algorithm
  // identifier.
  const std::vector<std::uint8_t> bitString(spki.begin() + 19, spki.begin() + 24);
  EXPECT_EQ(bitString, (std::vector<std::uint8_t>{0x03, 0x82, 0x01, 0x0F, 0x00}));
  const auto parsed = platform::PublicKey::fromSubjectPublicKeyInfo(spki);
  ASSERT_TRUE(parsed);
  // Encoding the parsed key again must give the same bytes, which shows the hand-built wrapper is
  // the encoding the library itself produces.
  EXPECT_EQ(parsed->subjectPublicKeyInfo(), spki);

  const auto small = *setup_base64DecodedData(
      "MIGJAoGBAL2S82Lkcz2QVNWEYuarklDrlUxZopo/T4wip184s16QJRO4j0gPkMJkQn/kEK3us/3Z6Euy+nVrfZNH4Xt"
      "UR8idX2q/9Egm7qUuqmMhqWBgdkwk9VogEFE84/ZqS4qYWdvSEnuzHNOAmzBDrhS/PKp6q+acE/uPCihTx2uJwAMv"
      "AgMBAAE=");
  const auto smallSpki = PlixSecurityUtils::generateRSAPublicKey(small);
  // The shorter key's length fits in one byte, so the DER length starts with 0x81 instead of 0x82.
  EXPECT_EQ(smallSpki[1], 0x81);
  EXPECT_EQ(platform::PublicKey::fromSubjectPublicKeyInfo(smallSpki)->subjectPublicKeyInfo(),
            smallSpki);
}

TEST(PlixSecurityUtilsTest, CodeMatchesIndependentVectors) {
  // Both computed by tests/fixtures/device-code-vector.sh (openssl and Python).
  EXPECT_EQ(PlixSecurityUtils::calculate4CharacterDeviceHashFromPublicKey(wifiKey()), "V9G4");
  EXPECT_EQ(PlixSecurityUtils::calculate4CharacterDeviceHashFromPublicKey(*setup_base64DecodedData(
                "MIGJAoGBAL2S82Lkcz2QVNWEYuarklDrlUxZopo/T4wip184s16QJRO4j0gPkMJkQn/kEK3us/"
                "3Z6Euy+nVrfZNH4XtUR8idX2q/9Egm7qUuqmMhqWBgdkwk9VogEFE84/ZqS4qYWdvSEnuzHNOAmzBDrhS/"
                "PKp6q+acE/uPCihTx2uJwAMvAgMBAAE=")),
            "A3F9");
  // A missing DER key gives an empty code here, while the variant that takes the PKCS#1 key
  // aborts, as the death test below shows.
  EXPECT_EQ(PlixSecurityUtils::calculate4CharacterDeviceHashFromDERPublicKey(std::nullopt), "");
}

TEST(PlixSecurityUtilsTest, CodeIsAlwaysLetterDigitLetterDigitWithoutLookalikes) {
  // Three bytes are no real key, but the code is derived from whatever bytes are given, so varying
  // one byte is enough to sample many codes.
  for (std::uint8_t seed = 0; seed < 200; ++seed) {
    const auto code = PlixSecurityUtils::calculate4CharacterDeviceHashFromDERPublicKey(
        std::vector<std::uint8_t>{seed, 1, 2});
    ASSERT_EQ(code.size(), 4u);
    for (const int letter : {0, 2}) {
      EXPECT_TRUE(code[letter] >= 'A' && code[letter] <= 'Z' && code[letter] != 'I' &&
                  code[letter] != 'O')
          << code;
    }
    for (const int digit : {1, 3}) EXPECT_TRUE(code[digit] >= '2' && code[digit] <= '9') << code;
  }
}

TEST(PlixSecurityUtilsDeathTest, CodeOfAMissingKeyIsAProgrammingError) {
  EXPECT_DEATH(PlixSecurityUtils::calculate4CharacterDeviceHashFromPublicKey(std::nullopt),
               "Device public key is NULL");
}

}  // namespace
