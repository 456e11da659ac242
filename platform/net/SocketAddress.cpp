/*
 * Turns the raw bytes of a socket address into numeric text and a host-order port. The family
 * field at the front picks the IPv4 or IPv6 layout, and each layout's size is checked before
 * anything is copied, so input too short for its family ends as an empty result.
 */
#include "platform/net/SocketAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace platform {

std::optional<SocketAddress> SocketAddress::fromBytes(std::span<const std::uint8_t> bytes) {
  sa_family_t family;
  if (bytes.size() < sizeof family) return std::nullopt;
  std::memcpy(&family, bytes.data(), sizeof family);
  char text[INET6_ADDRSTRLEN] = {};
  SocketAddress result;
  if (family == AF_INET && bytes.size() >= sizeof(sockaddr_in)) {
    // Copied into a local because a byte span promises no alignment for the structure. Bytes
    // beyond it are ignored.
    sockaddr_in address;
    std::memcpy(&address, bytes.data(), sizeof address);
    if (!::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return std::nullopt;
    result.port = ntohs(address.sin_port);
  } else if (family == AF_INET6 && bytes.size() >= sizeof(sockaddr_in6)) {
    sockaddr_in6 address;
    std::memcpy(&address, bytes.data(), sizeof address);
    if (!::inet_ntop(AF_INET6, &address.sin6_addr, text, sizeof text)) return std::nullopt;
    result.family = Family::kIPv6;
    result.port = ntohs(address.sin6_port);
  } else {
    return std::nullopt;
  }
  result.address = text;
  return result;
}

}  // namespace platform
