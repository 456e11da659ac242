#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace platform {

// A private key with its certificate and the certificates that follow it up the chain: what
// one side of a TLS connection presents to the other.
class TlsIdentity {
 public:
  // From PEM text: the key, then the leaf certificate followed by its issuers. Empty with
  // *error set when either cannot be read or the key does not match the leaf.
  static std::shared_ptr<const TlsIdentity> fromPem(const std::string& privateKeyPem,
                                                    const std::string& certificateChainPem,
                                                    std::optional<Error>* error = nullptr);
  static std::shared_ptr<const TlsIdentity> fromPemFiles(const std::string& privateKeyPath,
                                                         const std::string& certificateChainPath,
                                                         std::optional<Error>* error = nullptr);

  ~TlsIdentity();
  TlsIdentity(const TlsIdentity&) = delete;
  TlsIdentity& operator=(const TlsIdentity&) = delete;

  // DER of each certificate, leaf first.
  std::vector<std::vector<uint8_t>> certificateChainDer() const;

  // The library objects behind the identity, for the TLS layer only.
  struct Native;
  const Native& native() const { return *native_; }

 private:
  explicit TlsIdentity(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace platform
