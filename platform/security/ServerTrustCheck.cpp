/*
 * Replaces the TLS library's own chain check with one that asks a ServerTrustCheck. installOn
 * hooks verifyServer into a client context; during a handshake it runs the system verification,
 * puts verdict and chain into a ServerTrust, and lets shouldTrust decide. The context keeps only a
 * raw pointer to the check.
 */
#include "platform/security/ServerTrustCheck.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "internal/SecurityNative.h"

namespace platform {
namespace {

std::shared_ptr<const Certificate> certificateOf(X509* x509) {
  // The library only lends this pointer and X509Ptr will free it, so a reference is taken first.
  X509_up_ref(x509);
  return std::make_shared<const Certificate>(
      std::make_unique<Certificate::Native>(Certificate::Native{X509Ptr(x509)}));
}

// The chain as the server sent it, leaf first.
std::vector<std::shared_ptr<const Certificate>> presentedChain(X509_STORE_CTX* store) {
  std::vector<std::shared_ptr<const Certificate>> chain;
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (leaf) chain.push_back(certificateOf(leaf));
  if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(store)) {
    for (int i = 0; i < sk_X509_num(sent); ++i) {
      X509* certificate = sk_X509_value(sent, i);
      if (!leaf || X509_cmp(certificate, leaf) != 0) chain.push_back(certificateOf(certificate));
    }
  }
  return chain;
}

int verifyServer(X509_STORE_CTX* store, void* check) {
  auto& serverCheck = *static_cast<ServerTrustCheck*>(check);
  const std::string host = serverCheck.expectedHost();
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(store);
  // A host that does not parse as an IP address is matched as a DNS name. Either must be set
  // before X509_verify_cert reads it.
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1)
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);

  ServerTrust trust;
  trust.trustedBySystem = X509_verify_cert(store) == 1;
  if (!trust.trustedBySystem)
    trust.failureReason = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
  trust.certificateChain = presentedChain(store);
  if (!serverCheck.shouldTrust(trust)) return 0;
  // The subclass overrode the refusal, so the session's verify result must read as success too.
  if (!trust.trustedBySystem) X509_STORE_CTX_set_error(store, X509_V_OK);
  return 1;
}

}  // namespace

void ServerTrustCheck::installOn(void* nativeClientContext) {
  auto* context = static_cast<SSL_CTX*>(nativeClientContext);
  SSL_CTX_set_default_verify_paths(context);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(context, &verifyServer, this);
}

}  // namespace platform
