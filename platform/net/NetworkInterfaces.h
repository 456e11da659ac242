#pragma once

#include <optional>
#include <string>

#include "platform/net/SocketAddressData.h"

namespace platform {

// The system's list of interface addresses.
struct NetworkInterfaces {
  struct Addresses {
    std::optional<SocketAddressData> address4;
    std::optional<SocketAddressData> address6;
  };

  // The first IPv4 and the first IPv6 address of the interface whose name (such as "eth0")
  // or printed address equals the given text, with the port set; none when the list cannot
  // be read.
  static Addresses addressesOf(const std::string& interfaceOrAddress, uint16_t port);
  // The index of the first interface that carries this address (ports are ignored); 0 when
  // none does.
  static unsigned indexOfAddress(const SocketAddressData& address);
};

}  // namespace platform
