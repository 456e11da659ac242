/*
 * Checks SHA-1 digests, certificate parsing, subject summaries and RSA signature checks against a
 * fixture chain. The fixture hands out DER bytes by name, Certificate::fromDer turns them into a
 * certificate, and the certificate yields the public key that the signature tests use. The tests
 * share no state and can run in any order.
 */
#include "platform/security/Certificate.h"

#include <gtest/gtest.h>

#include "platform/security/Digest.h"
#include "platform/security/tests/SecurityTestSupport.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace platform {
namespace {

using kbtest::TestDeviceChain;

using securitytest::bytesOf;

TEST(DigestTest, Sha1OfKnownTexts) {
  // FIPS 180 test vectors.
  const auto abc = Digest::sha1(bytesOf("abc"));
  EXPECT_EQ(abc[0], 0xa9);
  // Index 19 is the last byte: a SHA-1 digest has 20.
  EXPECT_EQ(abc[19], 0x9d);
  const auto empty = Digest::sha1({});
  EXPECT_EQ(empty[0], 0xda);
  EXPECT_EQ(empty[19], 0x09);
}

TEST(CertificateTest, ReadsExactlyOneDerCertificate) {
  auto der = TestDeviceChain::certificateDer("device");
  const auto certificate = Certificate::fromDer(der);
  ASSERT_TRUE(certificate);
  EXPECT_EQ(certificate->derData(), der);

  EXPECT_FALSE(Certificate::fromDer({}));
  EXPECT_FALSE(Certificate::fromDer(bytesOf("not a certificate")));
  auto truncated = der;
  truncated.pop_back();
  EXPECT_FALSE(Certificate::fromDer(truncated));
  // der itself is still whole, since only the copy was shortened. The extra zero follows a
  // complete certificate, so a parser that stops at the certificate's end without comparing
  // lengths would wrongly accept it.
  der.push_back(0);
  EXPECT_FALSE(Certificate::fromDer(der)) << "trailing bytes";
}

TEST(CertificateTest, SubjectSummaryIsTheCommonName) {
  EXPECT_EQ(Certificate::fromDer(TestDeviceChain::certificateDer("device"))->subjectSummary(),
            "Kestrelbox FA8FCA0012AB");
  // The organisation comes first in the subject; the summary still names the authority.
  EXPECT_EQ(Certificate::fromDer(TestDeviceChain::certificateDer("plix_root_ca"))->subjectSummary(),
            "Kestrelbox Test Family Root");
}

TEST(PublicKeyTest, VerifiesPkcs1Sha1SignaturesOverADigest) {
  const auto digest = Digest::sha1(bytesOf("name,id,FA:8F:CA:00:12:AB,key,nonce"));
  const auto signature = TestDeviceChain::signSha1Digest("device", digest);
  const auto key = Certificate::fromDer(TestDeviceChain::certificateDer("device"))->publicKey();
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->verifyPkcs1Sha1Signature(signature, digest));

  auto otherDigest = digest;
  otherDigest[0] ^= 1;
  EXPECT_FALSE(key->verifyPkcs1Sha1Signature(signature, otherDigest));
  auto tampered = signature;
  tampered[10] ^= 1;
  EXPECT_FALSE(key->verifyPkcs1Sha1Signature(tampered, digest));
  EXPECT_FALSE(key->verifyPkcs1Sha1Signature({}, digest));
  // A digest of 19 bytes is refused outright, although the bytes that are there are right.
  EXPECT_FALSE(key->verifyPkcs1Sha1Signature(signature, std::span(digest).first(19)));

  const auto otherKey =
      Certificate::fromDer(TestDeviceChain::certificateDer("device_gen2"))->publicKey();
  // Signature and digest are both intact here, so only the key can be the reason for the refusal.
  EXPECT_FALSE(otherKey->verifyPkcs1Sha1Signature(signature, digest));
}

TEST(PublicKeyTest, SubjectPublicKeyInfoRoundTrips) {
  const auto key = Certificate::fromDer(TestDeviceChain::certificateDer("device"))->publicKey();
  const auto spki = key->subjectPublicKeyInfo();
  const auto again = PublicKey::fromSubjectPublicKeyInfo(spki);
  ASSERT_TRUE(again);
  const auto digest = Digest::sha1(bytesOf("x"));
  // The signature comes from the device's private key, so this shows that the decoded key is the
  // same key and not merely one that parses.
  EXPECT_TRUE(
      again->verifyPkcs1Sha1Signature(TestDeviceChain::signSha1Digest("device", digest), digest));
  EXPECT_FALSE(PublicKey::fromSubjectPublicKeyInfo(bytesOf("junk")));
}

}  // namespace
}  // namespace platform
