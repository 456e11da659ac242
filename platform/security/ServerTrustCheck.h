#pragma once

#include <string>

#include "platform/security/ServerTrust.h"

namespace platform {

// The server check of a TLS client whose handshakes another library runs (the URL loader's
// transfer library): every chain a server presents is judged against the system trust store
// and the expected host, and the subclass has the final say.
class ServerTrustCheck {
 public:
  virtual ~ServerTrustCheck() = default;

  // Puts this check on a client TLS context of the TLS library, handed over as the opaque
  // pointer that the transfer library passes to its context callback. The check must outlive
  // every handshake made with the context.
  void installOn(void* nativeClientContext);

  // The host name or address the server's certificate must be issued for.
  virtual std::string expectedHost() const = 0;
  // Whether to go on with the server; true also accepts a chain the system refused.
  virtual bool shouldTrust(const ServerTrust& trust) = 0;
};

}  // namespace platform
