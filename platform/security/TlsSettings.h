#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/security/TlsIdentity.h"

namespace platform {

// Security level of a TLS start (the level key of a socket's TLS settings).
enum class TlsSecurityLevel { kNone, kSslV2, kSslV3, kTlsV1, kNegotiatedSsl };

// The settings of one TLS start. Every field left empty means "not in the settings". Each
// field stands for one settings key; the comment names it.
//
// On Linux every key below has a meaning except these: kSslV2 as level (never supported,
// sets nothing) and "kSSLProtocol3" as version (accepted, but the TLS library has no SSL 3,
// so such a handshake fails). The route keys no longer choose between two TLS routes: there
// is one, and they only shape certificate checking.
struct TlsSettings {
  // kCFStreamSSLIsServer: the server side of the handshake.
  std::optional<bool> isServer;
  // kCFStreamSSLPeerName: server name sent to the peer, and the name the peer's certificate
  // must carry while the chain is validated. A client that validates needs one: without it the
  // session is refused (step kPeerName).
  std::optional<std::string> peerName;
  // kCFStreamSSLCertificates: our own identity and the certificates that follow it.
  std::shared_ptr<const TlsIdentity> certificates;
  // kCFStreamSSLLevel: applies only when neither protocol version key is set.
  std::optional<TlsSecurityLevel> level;
  // "QueuedSocketSSLProtocolVersionMin" / "QueuedSocketSSLProtocolVersionMax": one of
  // "kSSLProtocol3", "kTLSProtocol1", "kTLSProtocol11", "kTLSProtocol12"; anything else
  // counts as not set.
  std::optional<std::string> protocolVersionMin;
  std::optional<std::string> protocolVersionMax;
  // "QueuedSocketSSLCipherSuites": cipher-suite numbers, enabled in this order.
  std::optional<std::vector<uint16_t>> cipherSuites;
  // kCFStreamSSLAllowsAnyRoot: a chain that ends at an unknown root passes.
  std::optional<bool> allowsAnyRoot;
  // kCFStreamSSLAllowsExpiredRoots / kCFStreamSSLAllowsExpiredCertificates: validity dates
  // are not checked.
  std::optional<bool> allowsExpiredRoots;
  std::optional<bool> allowsExpiredCertificates;
  // kCFStreamSSLValidatesCertificateChain: NO turns every check of the peer's chain off
  // (for peers that are authenticated some other way).
  std::optional<bool> validatesCertificateChain;
};

}  // namespace platform
