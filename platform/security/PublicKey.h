#pragma once

#include <cstdint>
#include <memory>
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

  ~PublicKey();
  PublicKey(const PublicKey&) = delete;
  PublicKey& operator=(const PublicKey&) = delete;

  // The DER SubjectPublicKeyInfo of the key.
  std::vector<std::uint8_t> subjectPublicKeyInfo() const;

  // Whether signature is an RSASSA-PKCS1-v1_5 signature with SHA-1 over the given 20-byte
  // digest (the signer hashed the message; the digest is not hashed again).
  bool verifyPkcs1Sha1Signature(std::span<const std::uint8_t> signature,
                                std::span<const std::uint8_t> sha1Digest) const;

  // The library object behind the key, for platform/security only.
  struct Native;
  const Native& native() const { return *native_; }
  explicit PublicKey(std::unique_ptr<Native> native);

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace platform
