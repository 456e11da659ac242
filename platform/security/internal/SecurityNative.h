#pragma once

// The library objects behind Certificate and PublicKey, shared only by platform/security.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/security/Certificate.h"
#include "platform/security/PublicKey.h"

namespace platform {

struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct EvpPkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

// The DER encoding of a library object; empty when it can't be encoded.
template <class T>
std::vector<std::uint8_t> encodeDer(const T* object, int (*encode)(const T*, unsigned char**)) {
  unsigned char* der = nullptr;
  const int length = encode(object, &der);
  if (length <= 0) return {};
  std::vector<std::uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

// Exactly one library object decoded from the bytes; null otherwise (also for trailing bytes).
template <class Ptr, class T>
Ptr decodeDer(std::span<const std::uint8_t> der, T* (*decode)(T**, const unsigned char**, long)) {
  const unsigned char* cursor = der.data();
  Ptr object(decode(nullptr, &cursor, static_cast<long>(der.size())));
  if (object && cursor != der.data() + der.size()) object.reset();
  return object;
}

struct Certificate::Native {
  X509Ptr x509;
};

struct PublicKey::Native {
  EvpPkeyPtr key;
};

}  // namespace platform
