#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "SDK/Framework/Classes/PLXNSNetServiceAddress.h"

// A service's resolved socket addresses, each the bytes of a sockaddr.
using PLXResolvedAddresses = std::vector<std::vector<std::uint8_t>>;

// The IPv4 and IPv6 entries with a port, in order; other families, unconvertible entries and
// port 0 are skipped.
std::vector<PLXNSNetServiceAddress> plx_addresses(const PLXResolvedAddresses& addresses);
// The first IPv4 entry of plx_addresses.
std::optional<PLXNSNetServiceAddress> plx_IPv4Address(const PLXResolvedAddresses& addresses);
