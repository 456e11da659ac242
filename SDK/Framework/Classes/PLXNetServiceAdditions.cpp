/*
 * Turns raw socket addresses into typed entries, keeping their order, and picks the first IPv4 one
 * from that converted list.
 */
#include "SDK/Framework/Classes/PLXNetServiceAdditions.h"

#include "platform/net/SocketAddress.h"

std::vector<PLXNSNetServiceAddress> plx_addresses(const PLXResolvedAddresses& addresses) {
  std::vector<PLXNSNetServiceAddress> result;
  for (const auto& bytes : addresses) {
    const auto address = platform::SocketAddress::fromBytes(bytes);
    if (!address || address->port == 0) continue;
    // Anything not IPv4 is tagged IPv6, which relies on fromBytes yielding nothing for other
    // families.
    const bool v4 = address->family == platform::SocketAddress::Family::kIPv4;
    result.emplace_back(v4 ? PLXNSNetServiceAddress::kTypeIPv4 : PLXNSNetServiceAddress::kTypeIPv6,
                        address->address, address->port);
  }
  return result;
}

std::optional<PLXNSNetServiceAddress> plx_IPv4Address(const PLXResolvedAddresses& addresses) {
  // The whole list is converted before the search, and the match is returned as a copy.
  for (const auto& address : plx_addresses(addresses))
    if (address.type() == PLXNSNetServiceAddress::kTypeIPv4) return address;
  return std::nullopt;
}
