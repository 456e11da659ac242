#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/security/TlsSettings.h"

namespace platform {

// The set-up step of a TLS start that refused its settings.
enum class TlsSetupStep {
  kCreateContext,
  kIoFunctions,
  kPeerName,
  kCertificate,
  kProtocolVersion,
  kCipherSuites,
};

// The configuration shared by TLS sessions made from one settings value: side, own identity,
// protocol versions, cipher suites and how the peer's certificate chain is judged. The chain
// is judged against the system's trust store (which the SSL_CERT_FILE and SSL_CERT_DIR
// environment variables can replace).
class TlsContext {
 public:
  // Empty, with *failedStep set, when the settings cannot be applied.
  static std::shared_ptr<const TlsContext> create(const TlsSettings& settings,
                                                  TlsSetupStep* failedStep = nullptr);

  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  bool isServer() const { return isServer_; }
  bool validatesPeer() const { return validatesPeer_; }
  const std::optional<std::string>& peerName() const { return peerName_; }

  // The library object behind the context, for the TLS layer only.
  struct Native;
  const Native& native() const { return *native_; }

 private:
  TlsContext(std::unique_ptr<Native> native, const TlsSettings& settings);
  static bool applyVersions(Native& native, const TlsSettings& settings);
  static bool applyCipherSuites(Native& native, const TlsSettings& settings);
  static void applyPeerChecks(Native& native, const TlsSettings& settings, bool isServer);

  std::unique_ptr<Native> native_;
  bool isServer_;
  bool validatesPeer_;
  std::optional<std::string> peerName_;
};

}  // namespace platform
