#pragma once

// OpenSSL handles shared by the TLS classes of this directory; not for use outside it.

#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "SecurityNative.h"
#include "platform/security/TlsContext.h"
#include "platform/security/TlsIdentity.h"

namespace platform {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct SslCtxFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

using BioPtr = std::unique_ptr<BIO, BioFree>;
using SslCtxPtr = std::unique_ptr<SSL_CTX, SslCtxFree>;
using SslPtr = std::unique_ptr<SSL, SslFree>;

struct TlsIdentity::Native {
  EvpPkeyPtr key;
  std::vector<X509Ptr> chain;  // leaf first
};

struct TlsContext::Native {
  SslCtxPtr context;
  // What the peer check lets through (read by the verification callback).
  bool allowsAnyRoot = false;
  bool allowsExpiredRoots = false;
  bool allowsExpiredCertificates = false;
};

inline std::vector<uint8_t> certificateDer(X509* certificate) {
  const int length = i2d_X509(certificate, nullptr);
  if (length <= 0) return {};
  std::vector<uint8_t> der(static_cast<size_t>(length));
  unsigned char* out = der.data();
  i2d_X509(certificate, &out);
  return der;
}

}  // namespace platform
