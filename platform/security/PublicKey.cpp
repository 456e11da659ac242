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
PublicKey::~PublicKey() = default;

std::shared_ptr<const PublicKey> PublicKey::fromSubjectPublicKeyInfo(
    std::span<const std::uint8_t> der) {
  EvpPkeyPtr key = decodeDer<EvpPkeyPtr>(der, d2i_PUBKEY);
  if (!key) return nullptr;
  return std::make_shared<const PublicKey>(std::make_unique<Native>(Native{std::move(key)}));
}

std::vector<std::uint8_t> PublicKey::subjectPublicKeyInfo() const {
  return encodeDer<EVP_PKEY>(native_->key.get(), i2d_PUBKEY);
}

bool PublicKey::verifyPkcs1Sha1Signature(std::span<const std::uint8_t> signature,
                                         std::span<const std::uint8_t> sha1Digest) const {
  if (sha1Digest.size() != Digest::kSha1Length || signature.empty()) return false;
  if (EVP_PKEY_get_base_id(native_->key.get()) != EVP_PKEY_RSA) return false;
  std::unique_ptr<EVP_PKEY_CTX, EvpPkeyCtxFree> context(
      EVP_PKEY_CTX_new(native_->key.get(), nullptr));
  if (!context || EVP_PKEY_verify_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha1()) != 1) {
    return false;
  }
  return EVP_PKEY_verify(context.get(), signature.data(), signature.size(), sha1Digest.data(),
                         sha1Digest.size()) == 1;
}

}  // namespace platform
