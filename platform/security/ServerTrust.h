#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/security/Certificate.h"

namespace platform {

// A server's certificate chain as its TLS handshake presented it, with the system trust store's
// verdict on the chain (the host-name check included).
struct ServerTrust {
  std::vector<std::shared_ptr<const Certificate>> certificateChain;  // leaf first
  bool trustedBySystem = false;
  // Why the system refused the chain; empty when it trusts it.
  std::string failureReason;
};

}  // namespace platform
