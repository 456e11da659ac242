#pragma once

// The library objects behind Certificate and PublicKey, shared only by platform/security.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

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

struct Certificate::Native {
  X509Ptr x509;
};

struct PublicKey::Native {
  EvpPkeyPtr key;
};

}  // namespace platform
