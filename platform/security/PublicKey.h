#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// A public key (RSA for everything the system verifies). Immutable; share it freely across
// threads.
class PublicKey {
 public:
  // From a DER SubjectPublicKeyInfo; empty when the bytes are not one.
  static std::shared_ptr<const PublicKey> fromSubjectPublicKeyInfo(
      std::span<const std::uint8_t> der);
  // From a DER PKCS #1 RSAPublicKey, or else a DER SubjectPublicKeyInfo; empty when the bytes
  // are neither.
  static std::shared_ptr<const PublicKey> fromRsaPublicKey(std::span<const std::uint8_t> der);

  ~PublicKey();
  PublicKey(const PublicKey&) = delete;
  PublicKey& operator=(const PublicKey&) = delete;

  // The DER SubjectPublicKeyInfo of the key.
  std::vector<std::uint8_t> subjectPublicKeyInfo() const;
  // The DER PKCS #1 RSAPublicKey of an RSA key (the raw key bits a keychain exports); empty for
  // other keys.
  std::vector<std::uint8_t> rsaPublicKey() const;

  // The size in bytes of one RSA block (the modulus); 0 for other keys.
  std::size_t rsaBlockSize() const;
  // RSAES-PKCS1-v1_5 encryption into exactly one block (random padding, so every call differs).
  // Empty for other keys and for plaintext longer than the block size minus 11.
  std::optional<std::vector<std::uint8_t>> encryptPkcs1(
      std::span<const std::uint8_t> plaintext) const;

  // Whether signature is an RSASSA-PKCS1-v1_5 signature with SHA-1 over the given 20-byte
  // digest (the signer hashed the message; the digest is not hashed again).
  bool verifyPkcs1Sha1Signature(std::span<const std::uint8_t> signature,
                                std::span<const std::uint8_t> sha1Digest) const;

  // The library object behind the key, for platform/security only.
  struct Native;
  const Native& native() const { return *native_; }
  explicit PublicKey(std::unique_ptr<Native> native);

 private:
  bool isRsa() const;

  std::unique_ptr<Native> native_;
};

}  // namespace platform
