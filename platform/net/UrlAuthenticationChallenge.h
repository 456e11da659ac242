#pragma once

#include <optional>
#include <string>

#include "platform/net/UrlResponse.h"
#include "platform/security/ServerTrust.h"

namespace platform {

// What a connection asks its delegate when a server wants credentials (HTTP 401) or when its
// TLS certificate chain has been evaluated against the system trust store.
class UrlAuthenticationChallenge {
 public:
  static constexpr const char* kMethodHttpBasic = "HTTPBasic";
  static constexpr const char* kMethodHttpDigest = "HTTPDigest";
  static constexpr const char* kMethodDefault = "Default";
  static constexpr const char* kMethodServerTrust = "ServerTrust";

  // The protection space: where the credentials would be used.
  std::string host;
  int port = 0;
  std::string protocol;  // "http" or "https"
  std::string realm;
  std::string authenticationMethod;

  // How many credentials for this space this connection already had refused.
  int previousFailureCount = 0;
  // The 401 response of an HTTP challenge.
  std::optional<UrlResponse> failureResponse;

  // Server trust only: the certificates the server sent and the system trust store's verdict.
  std::optional<ServerTrust> serverTrust;

  bool isServerTrust() const { return authenticationMethod == kMethodServerTrust; }
};

}  // namespace platform
