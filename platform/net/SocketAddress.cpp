#include "platform/net/SocketAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace platform {

namespace {

template <class T>
SocketAddress fromStruct(const T& address) {
  const auto* begin = reinterpret_cast<const uint8_t*>(&address);
  return SocketAddress(std::vector<uint8_t>(begin, begin + sizeof(T)));
}

SocketAddress ipv4(in_addr_t address, uint16_t port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  in.sin_addr.s_addr = htonl(address);
  return fromStruct(in);
}

SocketAddress ipv6(const in6_addr& address, uint16_t port) {
  sockaddr_in6 in6{};
  in6.sin6_family = AF_INET6;
  in6.sin6_port = htons(port);
  in6.sin6_addr = address;
  return fromStruct(in6);
}

sa_family_t familyOf(const std::vector<uint8_t>& bytes) {
  sa_family_t family = AF_UNSPEC;
  if (bytes.size() >= sizeof(family)) std::memcpy(&family, bytes.data(), sizeof(family));
  return family;
}

}  // namespace

static_assert(sizeof(sockaddr_in) == SocketAddress::kIPv4Size);
static_assert(sizeof(sockaddr_in6) == SocketAddress::kIPv6Size);

SocketAddress SocketAddress::ipv4Any(uint16_t port) {
  return ipv4(INADDR_ANY, port);
}
SocketAddress SocketAddress::ipv6Any(uint16_t port) {
  return ipv6(in6addr_any, port);
}
SocketAddress SocketAddress::ipv4Loopback(uint16_t port) {
  return ipv4(INADDR_LOOPBACK, port);
}
SocketAddress SocketAddress::ipv6Loopback(uint16_t port) {
  return ipv6(in6addr_loopback, port);
}

std::optional<SocketAddress> SocketAddress::fromNumericHost(const std::string& host,
                                                            uint16_t port) {
  in_addr address4{};
  if (inet_pton(AF_INET, host.c_str(), &address4) == 1) return ipv4(ntohl(address4.s_addr), port);
  in6_addr address6{};
  if (inet_pton(AF_INET6, host.c_str(), &address6) == 1) return ipv6(address6, port);
  return std::nullopt;
}

bool SocketAddress::isIPv4() const {
  return bytes_.size() == kIPv4Size && familyOf(bytes_) == AF_INET;
}

bool SocketAddress::isIPv6() const {
  return bytes_.size() == kIPv6Size && familyOf(bytes_) == AF_INET6;
}

std::string SocketAddress::host() const {
  std::string host;
  hostAndPortFromAddressBytes(bytes_, &host, nullptr);
  return host;
}

uint16_t SocketAddress::port() const {
  uint16_t port = 0;
  hostAndPortFromAddressBytes(bytes_, nullptr, &port);
  return port;
}

void SocketAddress::setPort(uint16_t port) {
  const uint16_t networkPort = htons(port);
  if (isIPv4()) std::memcpy(bytes_.data() + offsetof(sockaddr_in, sin_port), &networkPort, 2);
  if (isIPv6()) std::memcpy(bytes_.data() + offsetof(sockaddr_in6, sin6_port), &networkPort, 2);
}

bool hostAndPortFromAddressBytes(const std::vector<uint8_t>& bytes, std::string* host,
                                 uint16_t* port) {
  if (bytes.size() < SocketAddress::kIPv4Size) return false;
  const sa_family_t family = familyOf(bytes);
  char text[INET6_ADDRSTRLEN] = {};
  uint16_t networkPort = 0;
  if (family == AF_INET6) {
    if (bytes.size() < SocketAddress::kIPv6Size) return false;
    sockaddr_in6 in6;
    std::memcpy(&in6, bytes.data(), sizeof(in6));
    if (!inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof(text))) text[0] = '\0';
    networkPort = in6.sin6_port;
  } else if (family == AF_INET) {
    sockaddr_in in;
    std::memcpy(&in, bytes.data(), sizeof(in));
    if (!inet_ntop(AF_INET, &in.sin_addr, text, INET_ADDRSTRLEN)) text[0] = '\0';
    networkPort = in.sin_port;
  } else {
    return false;
  }
  if (host) *host = text;
  if (port) *port = ntohs(networkPort);
  return true;
}

}  // namespace platform
