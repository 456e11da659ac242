#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/SocketAddressData.h"

namespace platform {

// Blocking name lookup for TCP: the first IPv4 and the first IPv6 address of a host, in the
// resolver's order. Run it off the main thread.
struct HostLookup {
  // The resolver's code for a non-recoverable failure.
  static const int kNonRecoverableFailure;

  struct Result {
    std::optional<SocketAddressData> address4;
    std::optional<SocketAddressData> address6;
    int errorCode = 0;  // the resolver's error number, 0 on success
  };

  static Result lookup(const std::string& host, uint16_t port);
};

}  // namespace platform
