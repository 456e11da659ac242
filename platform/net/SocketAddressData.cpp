/*
 * Builds IPv4 and IPv6 socket addresses as plain bytes and reads them back. The factories fill the
 * system's structure and keep its bytes; host() and port() both go through
 * hostAndPortFromAddressBytes(), which leaves the decoding to SocketAddress::fromBytes(). The
 * family tests demand an exact size, while that decoding accepts longer input.
 */
#include "platform/net/SocketAddressData.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/net/DatagramSocket.h"
#include "platform/net/SocketAddress.h"

namespace platform {

namespace {

// Fewer bytes than a family field count as AF_UNSPEC, so both family tests fail on empty data.
sa_family_t familyOf(const std::vector<uint8_t>& bytes) {
  sa_family_t family = AF_UNSPEC;
  if (bytes.size() >= sizeof(family)) std::memcpy(&family, bytes.data(), sizeof(family));
  return family;
}

}  // namespace

// The header states the sizes as bare numbers; the build stops here if the system's structures
// differ.
static_assert(sizeof(sockaddr_in) == SocketAddressData::kIPv4Size);
static_assert(sizeof(sockaddr_in6) == SocketAddressData::kIPv6Size);

SocketAddressData SocketAddressData::ipv4Any(uint16_t port) {
  return SocketAddressData(anyAddress(false, port));
}
SocketAddressData SocketAddressData::ipv6Any(uint16_t port) {
  return SocketAddressData(anyAddress(true, port));
}
SocketAddressData SocketAddressData::ipv4Loopback(uint16_t port) {
  return SocketAddressData(loopbackAddress(false, port));
}
SocketAddressData SocketAddressData::ipv6Loopback(uint16_t port) {
  return SocketAddressData(loopbackAddress(true, port));
}

std::optional<SocketAddressData> SocketAddressData::fromNumericHost(const std::string& host,
                                                                    uint16_t port) {
  // Zeroed first because operator== compares all the bytes: leftovers in the padding would make
  // equal addresses differ.
  sockaddr_in in{};
  if (inet_pton(AF_INET, host.c_str(), &in.sin_addr) == 1) {
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    const auto* begin = reinterpret_cast<const uint8_t*>(&in);
    return SocketAddressData(std::vector<uint8_t>(begin, begin + sizeof(in)));
  }
  sockaddr_in6 in6{};
  if (inet_pton(AF_INET6, host.c_str(), &in6.sin6_addr) == 1) {
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    const auto* begin = reinterpret_cast<const uint8_t*>(&in6);
    return SocketAddressData(std::vector<uint8_t>(begin, begin + sizeof(in6)));
  }
  return std::nullopt;
}

bool SocketAddressData::isIPv4() const {
  return bytes_.size() == kIPv4Size && familyOf(bytes_) == AF_INET;
}

bool SocketAddressData::isIPv6() const {
  return bytes_.size() == kIPv6Size && familyOf(bytes_) == AF_INET6;
}

std::string SocketAddressData::host() const {
  std::string host;
  hostAndPortFromAddressBytes(bytes_, &host, nullptr);
  return host;
}

// Stays 0 when the bytes cannot be decoded, so 0 does not tell a failure from an unset port.
uint16_t SocketAddressData::port() const {
  uint16_t port = 0;
  hostAndPortFromAddressBytes(bytes_, nullptr, &port);
  return port;
}

void SocketAddressData::setPort(uint16_t port) {
  // Overwrites the two port bytes in place, in network order (8080 is stored as 0x1F 0x90). At
  // most one of the tests holds; with neither, the bytes stay as they were.
  const uint16_t networkPort = htons(port);
  if (isIPv4()) std::memcpy(bytes_.data() + offsetof(sockaddr_in, sin_port), &networkPort, 2);
  if (isIPv6()) std::memcpy(bytes_.data() + offsetof(sockaddr_in6, sin6_port), &networkPort, 2);
}

// Either output may be null, and neither is written when the answer is false.
bool hostAndPortFromAddressBytes(const std::vector<uint8_t>& bytes, std::string* host,
                                 uint16_t* port) {
  if (bytes.size() < SocketAddressData::kIPv4Size) return false;
  const auto address = SocketAddress::fromBytes(bytes);
  if (!address) return false;
  if (host) *host = address->address;
  if (port) *port = address->port;
  return true;
}

}  // namespace platform
