/*
 * Computes SHA-1 and MD5 in one call to OpenSSL's EVP_Digest, straight into fixed-size arrays
 * returned by value.
 */
#include "platform/security/Digest.h"

#include <openssl/evp.h>

#include "platform/core/Assert.h"

namespace platform {

Digest::Sha1 Digest::sha1(std::span<const std::uint8_t> data) {
  Sha1 digest{};
  unsigned int length = 0;
  const int ok = EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha1(), nullptr);
  // EVP_Digest reports the bytes it wrote; other than 20, the array would not hold a SHA-1 value.
  PLATFORM_ASSERT(ok == 1 && length == kSha1Length, "SHA-1 digest failed");
  return digest;
}

Digest::Md5 Digest::md5(std::span<const std::uint8_t> data) {
  Md5 digest{};
  unsigned int length = 0;
  const int ok = EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr);
  PLATFORM_ASSERT(ok == 1 && length == kMd5Length, "MD5 digest failed");
  return digest;
}

}  // namespace platform
