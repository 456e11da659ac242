#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// A socket address as numeric text and port.
struct SocketAddress {
  enum class Family { kIPv4, kIPv6 };

  Family family = Family::kIPv4;
  std::string address;     // dotted decimal or colon-hexadecimal
  std::uint16_t port = 0;  // host byte order

  // From the bytes of a socket address (sockaddr_in or sockaddr_in6); empty for other families
  // or for bytes too short for their family.
  static std::optional<SocketAddress> fromBytes(std::span<const std::uint8_t> bytes);
};

}  // namespace platform
