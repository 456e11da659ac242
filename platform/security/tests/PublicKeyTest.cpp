/*
 * Checks MD5 digests and the RSA side of PublicKey, using OpenSSL directly as the independent
 * counterpart. OpenSSL generates the private key and encodes its public half; PublicKey reads
 * those bytes, exports them again or encrypts with them, and OpenSSL decrypts the result. The RSA
 * tests share one private key and only read it, so their order does not matter.
 */
#include "platform/security/PublicKey.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "platform/security/Digest.h"
#include "platform/security/tests/SecurityTestSupport.h"

namespace platform {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// Given a null output pointer, the OpenSSL encoder allocates the buffer itself, so it must be
// released with OPENSSL_free once the bytes are copied.
template <class Encode>
std::vector<std::uint8_t> der(EVP_PKEY* key, Encode encode) {
  unsigned char* bytes = nullptr;
  const int length = encode(key, &bytes);
  std::vector<std::uint8_t> result(bytes, bytes + length);
  OPENSSL_free(bytes);
  return result;
}

std::vector<std::uint8_t> decrypt(EVP_PKEY* key, const std::vector<std::uint8_t>& ciphertext) {
  std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new(key, nullptr));
  EVP_PKEY_decrypt_init(context.get());
  EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING);
  std::vector<std::uint8_t> plain(ciphertext.size());
  // length goes in as the buffer's capacity and comes out as the size of the text: 256 becomes 13
  // for "wifi password". The resize below cuts off the unused rest.
  std::size_t length = plain.size();
  if (EVP_PKEY_decrypt(context.get(), plain.data(), &length, ciphertext.data(),
                       ciphertext.size()) != 1)
    return {};
  plain.resize(length);
  return plain;
}

using securitytest::bytesOf;

std::string hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const auto byte : bytes) {
    // Two digits and the terminating zero; a byte of 10 gives "0a", so the leading zero is kept.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

TEST(DigestTest, Md5OfKnownTexts) {
  // RFC 1321 test suite.
  EXPECT_EQ(hex(Digest::md5({})), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex(Digest::md5(bytesOf("abc"))), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex(Digest::md5(bytesOf("message digest"))), "f96b697d7cb7938d525a2f31aaf161d0");
}

class RsaKeyTest : public ::testing::Test {
 protected:
  // Generating an RSA key is slow, so it is done once for the suite and not for each test.
  static void SetUpTestSuite() { privateKey_ = KeyPtr(EVP_RSA_gen(2048)); }
  // Frees the key when the suite ends, before static objects are destroyed at program exit.
  static void TearDownTestSuite() { privateKey_.reset(); }

  static KeyPtr privateKey_;
};
KeyPtr RsaKeyTest::privateKey_;

TEST_F(RsaKeyTest, ReadsPkcs1OrSubjectPublicKeyInfoAndExportsPkcs1) {
  ASSERT_TRUE(privateKey_);
  // PKCS#1 holds just the modulus and exponent, while a SubjectPublicKeyInfo wraps them with an
  // algorithm identifier. The same factory must take both and arrive at the same key.
  const auto pkcs1 = der(privateKey_.get(), i2d_PublicKey);
  const auto spki = der(privateKey_.get(), i2d_PUBKEY);
  const auto fromPkcs1 = PublicKey::fromRsaPublicKey(pkcs1);
  const auto fromSpki = PublicKey::fromRsaPublicKey(spki);
  ASSERT_TRUE(fromPkcs1);
  ASSERT_TRUE(fromSpki);
  EXPECT_EQ(fromPkcs1->rsaPublicKey(), pkcs1);
  EXPECT_EQ(fromSpki->rsaPublicKey(), pkcs1);
  EXPECT_EQ(fromPkcs1->subjectPublicKeyInfo(), spki);
  // A 2048-bit modulus is 2048 / 8 = 256 bytes, the size of one block.
  EXPECT_EQ(fromPkcs1->rsaBlockSize(), 256u);

  EXPECT_FALSE(PublicKey::fromRsaPublicKey({}));
  EXPECT_FALSE(PublicKey::fromRsaPublicKey(bytesOf("not a key")));
  auto trailing = pkcs1;
  trailing.push_back(0);
  EXPECT_FALSE(PublicKey::fromRsaPublicKey(trailing));
}

TEST_F(RsaKeyTest, EncryptsOneRandomlyPaddedBlockUpToTheLimit) {
  const auto key = PublicKey::fromRsaPublicKey(der(privateKey_.get(), i2d_PublicKey));
  ASSERT_TRUE(key);
  const auto first = key->encryptPkcs1(bytesOf("wifi password"));
  const auto second = key->encryptPkcs1(bytesOf("wifi password"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 256u);
  // PKCS#1 v1.5 fills the block with random padding, so equal texts must give different
  // ciphertexts.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(decrypt(privateKey_.get(), *first), bytesOf("wifi password"));
  EXPECT_EQ(decrypt(privateKey_.get(), *second), bytesOf("wifi password"));

  const auto empty = key->encryptPkcs1({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 256u);
  // The padding takes at least 11 bytes of the block, which leaves 256 - 11 = 245 for the text.
  // One byte more must be refused, not cut or split.
  const std::vector<std::uint8_t> longest(245, 'x');
  ASSERT_TRUE(key->encryptPkcs1(longest));
  EXPECT_EQ(decrypt(privateKey_.get(), *key->encryptPkcs1(longest)), longest);
  EXPECT_FALSE(key->encryptPkcs1(std::vector<std::uint8_t>(246, 'x')));
}

TEST(PublicKeyTest, OtherKeysHaveNoRsaFacets) {
  const KeyPtr ec(EVP_EC_gen("P-256"));
  ASSERT_TRUE(ec);
  const auto key = PublicKey::fromRsaPublicKey(der(ec.get(), i2d_PUBKEY));
  ASSERT_TRUE(key) << "a SubjectPublicKeyInfo of any kind is a key";
  // For a key that is not RSA, the RSA questions have empty answers: size 0, no bytes, no
  // ciphertext.
  EXPECT_EQ(key->rsaBlockSize(), 0u);
  EXPECT_TRUE(key->rsaPublicKey().empty());
  EXPECT_FALSE(key->encryptPkcs1(bytesOf("x")));
}

}  // namespace
}  // namespace platform
