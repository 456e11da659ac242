/*
 * Wraps an OpenSSL EVP_PKEY: the factories decode DER into one, and the other methods export it,
 * encrypt with it or verify with it. The RSA operations first ask isRsa or rsaBlockSize and turn
 * other keys away. Each encryption or verification makes its own context, so the calls share
 * nothing but the key, which they do not change.
 */
#include "platform/security/PublicKey.h"

#include <openssl/rsa.h>

#include "internal/SecurityNative.h"
#include "platform/security/Digest.h"

namespace platform {
namespace {

struct EvpPkeyCtxFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

}  // namespace

PublicKey::PublicKey(std::unique_ptr<Native> native) : native_(std::move(native)) {}
// Defined here because deleting native_ needs the complete Native, which PublicKey.h merely
// declares.
PublicKey::~PublicKey() = default;

std::shared_ptr<const PublicKey> PublicKey::fromSubjectPublicKeyInfo(
    std::span<const std::uint8_t> der) {
  EvpPkeyPtr key = decodeDer<EvpPkeyPtr>(der, d2i_PUBKEY);
  if (!key) return nullptr;
  return std::make_shared<const PublicKey>(std::make_unique<Native>(Native{std::move(key)}));
}

std::shared_ptr<const PublicKey> PublicKey::fromRsaPublicKey(std::span<const std::uint8_t> der) {
  const auto decodeRsa = [](EVP_PKEY** key, const unsigned char** cursor, long length) {
    return d2i_PublicKey(EVP_PKEY_RSA, key, cursor, length);
  };
  // The plus turns the captureless lambda into a plain function pointer, the same kind of argument
  // as d2i_PUBKEY above.
  if (EvpPkeyPtr key = decodeDer<EvpPkeyPtr>(der, +decodeRsa))
    return std::make_shared<const PublicKey>(std::make_unique<Native>(Native{std::move(key)}));
  return fromSubjectPublicKeyInfo(der);
}

std::vector<std::uint8_t> PublicKey::subjectPublicKeyInfo() const {
  return encodeDer<EVP_PKEY>(native_->key.get(), i2d_PUBKEY);
}

bool PublicKey::isRsa() const {
  // A key restricted to PSS has a base id of its own and so does not count as RSA here.
  return EVP_PKEY_get_base_id(native_->key.get()) == EVP_PKEY_RSA;
}

std::vector<std::uint8_t> PublicKey::rsaPublicKey() const {
  // i2d_PublicKey writes a form that depends on the key type, so for another key the result would
  // not be PKCS #1.
  if (!isRsa()) return {};
  return encodeDer<EVP_PKEY>(native_->key.get(), i2d_PublicKey);
}

std::size_t PublicKey::rsaBlockSize() const {
  return isRsa() ? static_cast<std::size_t>(EVP_PKEY_get_size(native_->key.get())) : 0;
}

std::optional<std::vector<std::uint8_t>> PublicKey::encryptPkcs1(
    std::span<const std::uint8_t> plaintext) const {
  constexpr std::size_t kPkcs1Overhead = 11;
  const std::size_t blockSize = rsaBlockSize();
  // A 2048-bit key has blocks of 256 bytes and takes at most 245 bytes of plaintext. The first
  // test also stops other keys, whose block size is 0, and keeps the unsigned subtraction from
  // wrapping.
  if (blockSize < kPkcs1Overhead || plaintext.size() > blockSize - kPkcs1Overhead)
    return std::nullopt;
  std::unique_ptr<EVP_PKEY_CTX, EvpPkeyCtxFree> context(
      EVP_PKEY_CTX_new(native_->key.get(), nullptr));
  if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> ciphertext(blockSize);
  // Goes in as the room in the buffer and comes back as the bytes written.
  std::size_t length = ciphertext.size();
  if (EVP_PKEY_encrypt(context.get(), ciphertext.data(), &length, plaintext.data(),
                       plaintext.size()) != 1 ||
      length != blockSize) {
    return std::nullopt;
  }
  return ciphertext;
}

bool PublicKey::verifyPkcs1Sha1Signature(std::span<const std::uint8_t> signature,
                                         std::span<const std::uint8_t> sha1Digest) const {
  if (sha1Digest.size() != Digest::kSha1Length || signature.empty()) return false;
  if (!isRsa()) return false;
  std::unique_ptr<EVP_PKEY_CTX, EvpPkeyCtxFree> context(
      EVP_PKEY_CTX_new(native_->key.get(), nullptr));
  // Naming SHA-1 makes the verifier expect the DigestInfo that wraps the digest in such a
  // signature; it does not hash the input.
  if (!context || EVP_PKEY_verify_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha1()) != 1) {
    return false;
  }
  // A mismatch gives 0 and a failure may give a negative value, so a plain truth test would accept
  // errors.
  return EVP_PKEY_verify(context.get(), signature.data(), signature.size(), sha1Digest.data(),
                         sha1Digest.size()) == 1;
}

}  // namespace platform
