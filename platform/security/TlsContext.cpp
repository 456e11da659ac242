/*
 * Turns a TlsSettings value into a configured SSL_CTX that sessions can share. create runs the
 * steps in order (own identity, versions, cipher suites, peer checks) and stops at the first one
 * refused, reporting which it was. The peer-check step stores the leniency flags in Native and
 * points the SSL_CTX at it, which is how verifyCallback finds them during a later handshake.
 */
#include "platform/security/TlsContext.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "internal/TlsNative.h"

namespace platform {

namespace {

// An absent or unlisted name gives no number, and applyVersions then leaves that bound at the
// library's default.
std::optional<int> protocolNumber(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  if (*name == "kSSLProtocol3") return SSL3_VERSION;
  if (*name == "kTLSProtocol1") return TLS1_VERSION;
  if (*name == "kTLSProtocol11") return TLS1_1_VERSION;
  if (*name == "kTLSProtocol12") return TLS1_2_VERSION;
  return std::nullopt;
}

// Failures meaning that the chain does not end at a root in the trust store; allowsAnyRoot waives
// these and no others.
bool isUnknownRootError(int error) {
  switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return true;
    default:
      return false;
  }
}

// A certificate that is not valid yet counts here too, so the two "expired" flags also let it
// pass.
bool isValidityDateError(int error) {
  return error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID;
}

// Lets through the failures that the route keys allow; everything else keeps its verdict.
int verifyCallback(int preverified, X509_STORE_CTX* store) {
  // The library calls this for passing certificates as well; only failures need the policy.
  if (preverified) return 1;
  auto* ssl =
      static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  // The path back to the flags is store, session, SSL_CTX, then the Native set as app data in
  // applyPeerChecks.
  const auto* policy =
      static_cast<const TlsContext::Native*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
  const int error = X509_STORE_CTX_get_error(store);
  X509* certificate = X509_STORE_CTX_get_current_cert(store);
  // A certificate that could have issued itself is taken as a root, which includes a self-signed
  // leaf.
  const bool isRoot = certificate && X509_check_issued(certificate, certificate) == X509_V_OK;
  // Returning 1 resumes verification, so each further failure is judged separately. An expired
  // leaf under an unknown root needs both allowsAnyRoot and allowsExpiredCertificates;
  // allowsExpiredRoots would not help, as that leaf is not self-issued. A host name mismatch
  // matches neither group and stays refused.
  if (isUnknownRootError(error) && policy->allowsAnyRoot) return 1;
  if (isValidityDateError(error) &&
      (policy->allowsExpiredCertificates || (isRoot && policy->allowsExpiredRoots)))
    return 1;
  return 0;
}

}  // namespace

// validatesPeer_ must follow the same rule as applyPeerChecks, since TlsSession relies on it to
// demand a peer name. It reads isServer_, which is declared, and so initialized, before it.
TlsContext::TlsContext(std::unique_ptr<Native> native, const TlsSettings& settings)
    : native_(std::move(native)),
      isServer_(settings.isServer.value_or(false)),
      validatesPeer_(!isServer_ && settings.validatesCertificateChain.value_or(true)),
      peerName_(settings.peerName) {}

TlsContext::~TlsContext() = default;

std::shared_ptr<const TlsContext> TlsContext::create(const TlsSettings& settings,
                                                     TlsSetupStep* failedStep) {
  const auto fail = [&](TlsSetupStep step) -> std::shared_ptr<const TlsContext> {
    ERR_clear_error();
    if (failedStep) *failedStep = step;
    return nullptr;
  };
  const bool isServer = settings.isServer.value_or(false);
  auto native = std::make_unique<Native>();
  native->context.reset(SSL_CTX_new(isServer ? TLS_server_method() : TLS_client_method()));
  if (!native->context) return fail(TlsSetupStep::kCreateContext);
  SSL_CTX* context = native->context.get();
  // Lets a blocked write be repeated from a buffer at another address, as long as the contents are
  // the same.
  SSL_CTX_set_mode(context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

  if (const auto& identity = settings.certificates) {
    const auto& own = identity->native();
    // The leaf goes in first because the key is checked against it and the chain certificates
    // below attach to the current certificate. The context takes its own references, so the
    // identity may be released afterwards.
    if (SSL_CTX_use_certificate(context, own.chain.front().get()) != 1 ||
        SSL_CTX_use_PrivateKey(context, own.key.get()) != 1)
      return fail(TlsSetupStep::kCertificate);
    for (size_t i = 1; i < own.chain.size(); ++i)
      if (SSL_CTX_add1_chain_cert(context, own.chain[i].get()) != 1)
        return fail(TlsSetupStep::kCertificate);
  }
  // Versions come before cipher suites because a list with only TLS 1.3 suites raises the minimum
  // set here.
  if (!applyVersions(*native, settings)) return fail(TlsSetupStep::kProtocolVersion);
  if (!applyCipherSuites(*native, settings)) return fail(TlsSetupStep::kCipherSuites);
  applyPeerChecks(*native, settings, isServer);
  return std::shared_ptr<const TlsContext>(new TlsContext(std::move(native), settings));
}

bool TlsContext::applyVersions(Native& native, const TlsSettings& settings) {
  std::optional<std::string> minimum = settings.protocolVersionMin;
  std::optional<std::string> maximum = settings.protocolVersionMax;
  // The level is only a fallback: one explicit bound is enough to make it ignored. The two levels
  // handled pin minimum and maximum to the same version.
  if (settings.level && !minimum && !maximum) {
    if (*settings.level == TlsSecurityLevel::kSslV3) minimum = maximum = "kSSLProtocol3";
    if (*settings.level == TlsSecurityLevel::kTlsV1) minimum = maximum = "kTLSProtocol1";
  }
  SSL_CTX* context = native.context.get();
  if (const auto number = protocolNumber(minimum))
    if (SSL_CTX_set_min_proto_version(context, *number) != 1) return false;
  if (const auto number = protocolNumber(maximum))
    if (SSL_CTX_set_max_proto_version(context, *number) != 1) return false;
  return true;
}

bool TlsContext::applyCipherSuites(Native& native, const TlsSettings& settings) {
  if (!settings.cipherSuites) return true;
  SSL_CTX* context = native.context.get();
  // SSL_CIPHER_find needs a session, so a temporary one is made just for the lookups.
  const SslPtr probe(SSL_new(context));
  if (!probe) return false;
  // Suites of TLS 1.3 and of the earlier versions are configured apart.
  std::string tls13;
  std::string earlier;
  for (const uint16_t suite : *settings.cipherSuites) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(suite >> 8),
                                    static_cast<unsigned char>(suite & 0xff)};
    const SSL_CIPHER* cipher = SSL_CIPHER_find(probe.get(), bytes);
    // Suites the library does not know are skipped; the call fails only when none of the list
    // remains.
    if (!cipher) continue;
    // The high byte decides the list: 0x1301 splits into 0x13 and 0x01 and goes to tls13, while
    // 0xC02F has high byte 0xC0 and goes to earlier.
    const bool isTls13 = (suite >> 8) == 0x13;
    std::string& list = isTls13 ? tls13 : earlier;
    if (!list.empty()) list += ':';
    list += SSL_CIPHER_get_name(cipher);
  }
  if (tls13.empty() && earlier.empty()) return false;
  if (SSL_CTX_set_ciphersuites(context, tls13.c_str()) != 1) return false;
  // No suite for the earlier versions leaves TLS 1.3 as the only version that can be agreed.
  if (earlier.empty()) return SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION) == 1;
  return SSL_CTX_set_cipher_list(context, earlier.c_str()) == 1;
}

void TlsContext::applyPeerChecks(Native& native, const TlsSettings& settings, bool isServer) {
  SSL_CTX* context = native.context.get();
  const bool validates = !isServer && settings.validatesCertificateChain.value_or(true);
  if (!validates) {
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    return;
  }
  native.allowsAnyRoot = settings.allowsAnyRoot.value_or(false);
  native.allowsExpiredRoots = settings.allowsExpiredRoots.value_or(false);
  native.allowsExpiredCertificates = settings.allowsExpiredCertificates.value_or(false);
  // Native lives on the heap and only its owning pointer moves into the TlsContext, so this
  // address stays valid as long as the context does.
  SSL_CTX_set_app_data(context, &native);
  SSL_CTX_set_default_verify_paths(context);
  // A trust store that cannot be loaded does not fail the set-up; its effect is that chains find
  // no known root later. Errors queued by the attempt are dropped so that they are not blamed on
  // another call.
  ERR_clear_error();
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, verifyCallback);
}

}  // namespace platform
