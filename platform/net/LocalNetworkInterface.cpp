/*
 * Pairs each address with its link by interface index and keeps the best match; the overload
 * without arguments applies this to a table freshly read from the kernel.
 */
#include "platform/net/LocalNetworkInterface.h"

#include "internal/NetlinkRoutingSource.h"

namespace platform {

std::optional<Ipv4Address> localNetworkInterfaceAddress(const RoutingTable& table) {
  std::optional<RoutingTable::Address> best;
  for (const auto& address : table.addresses) {
    for (const auto& link : table.links) {
      if (link.index != address.interfaceIndex) continue;
      if (!link.up || !link.running || link.loopback || link.pointToPoint) continue;
      // The comparison is strict, so of several addresses on one interface the first in the table
      // stays.
      if (!best || address.interfaceIndex < best->interfaceIndex) best = address;
    }
  }
  if (!best) return std::nullopt;
  return best->address;
}

std::optional<Ipv4Address> localNetworkInterfaceAddress() {
  NetlinkRoutingSource source;
  const auto table = source.currentTable();
  return table ? localNetworkInterfaceAddress(*table) : std::nullopt;
}

}  // namespace platform
