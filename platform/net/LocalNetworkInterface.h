#pragma once

#include <optional>

#include "platform/net/Ipv4Address.h"
#include "platform/net/RoutingTable.h"

namespace platform {

// The IPv4 address of the local network link (up with carrier, neither loopback nor
// point-to-point) with the lowest interface index; empty when there is none.
std::optional<Ipv4Address> localNetworkInterfaceAddress(const RoutingTable& table);
// The same, read from the kernel's routing state.
std::optional<Ipv4Address> localNetworkInterfaceAddress();

}  // namespace platform
