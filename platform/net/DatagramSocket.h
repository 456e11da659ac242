#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/UniqueFd.h"

namespace platform {

// The bytes of a socket address (sockaddr_in: 16 bytes, sockaddr_in6: 28 bytes).
using SocketAddressBytes = std::vector<std::uint8_t>;

// The first IPv4 and IPv6 address the resolver gave for a host and port; error is the
// resolver's error number (0 on success).
struct ResolvedDatagramAddresses {
  int error = 0;
  std::optional<SocketAddressBytes> ipv4;
  std::optional<SocketAddressBytes> ipv6;
};

// Resolves numeric or named hosts for UDP. passive: for binding (an empty host gives the
// any-addresses); otherwise an empty host is the resolver's "no name" error.
ResolvedDatagramAddresses resolveDatagramAddresses(const std::optional<std::string>& host,
                                                   std::uint16_t port, bool passive);
// Every IPv4 and IPv6 address the resolver gives for a host and port, in its order; error is
// the resolver's error number (0 on success, also when the list is empty).
struct DatagramAddressList {
  int error = 0;
  std::vector<SocketAddressBytes> addresses;
};
DatagramAddressList lookupDatagramAddresses(const std::string& host, std::uint16_t port);
// The resolver's text for one of its error numbers.
std::string resolverErrorText(int error);
// The system's text for an errno value.
std::string systemErrorText(int error);
// The any-address, or the loopback address, of a family with a port.
SocketAddressBytes anyAddress(bool ipv6, std::uint16_t port);
SocketAddressBytes loopbackAddress(bool ipv6, std::uint16_t port);

// One non-blocking UDP socket of one address family. Calls answer 0 or an errno value.
class DatagramSocket {
 public:
  enum class Family { kIPv4, kIPv6 };

  // Empty when the system refuses a socket (the errno value then goes to *error when given).
  static std::optional<DatagramSocket> open(Family family, int* error = nullptr);
  DatagramSocket(DatagramSocket&& other) noexcept = default;
  DatagramSocket& operator=(DatagramSocket&& other) noexcept = default;
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;

  int fd() const { return fd_.get(); }
  Family family() const { return family_; }

  int setReuseAddress(bool on) const;
  int setBroadcast(bool on) const;
  int bind(std::span<const std::uint8_t> address) const;
  int connect(std::span<const std::uint8_t> address) const;
  // IPv4: membership of group on the interface with the given address (both sockaddr_in).
  int joinGroup4(std::span<const std::uint8_t> group,
                 std::span<const std::uint8_t> interface) const;
  int leaveGroup4(std::span<const std::uint8_t> group,
                  std::span<const std::uint8_t> interface) const;
  // IPv6: membership of group (sockaddr_in6) on an interface index (0: the system's choice).
  int joinGroup6(std::span<const std::uint8_t> group, unsigned interfaceIndex = 0) const;
  int leaveGroup6(std::span<const std::uint8_t> group, unsigned interfaceIndex = 0) const;
  // IPv4: the interface (by its address, sockaddr_in) that multicast datagrams leave by.
  int setMulticastInterface4(std::span<const std::uint8_t> interface) const;

  // Sends one datagram (to address, or to the connected peer when address is empty).
  int send(std::span<const std::uint8_t> data,
           std::optional<std::span<const std::uint8_t>> address) const;
  struct Datagram {
    std::vector<std::uint8_t> bytes;  // cut to the buffer size the caller gave
    SocketAddressBytes sender;
  };
  // Reads one datagram of at most maxSize bytes; an errno value on failure.
  int receive(std::size_t maxSize, Datagram& datagram) const;
  // Reads one datagram into buffer (the rest of a longer one is lost): its length, cut to the
  // buffer, goes to *length and its sender to *sender; an errno value on failure.
  int receive(std::span<std::uint8_t> buffer, std::size_t* length,
              SocketAddressBytes* sender) const;

  // Zero-wait readiness checks.
  bool isReadable() const;
  bool isWritable() const;

  std::optional<SocketAddressBytes> localAddress() const;
  std::optional<SocketAddressBytes> peerAddress() const;
  // The path MTU of a connected socket, 0 when unknown.
  int maximumTransmissionUnit() const;

 private:
  DatagramSocket(int fd, Family family) : fd_(fd), family_(family) {}
  int membership4(int option, std::span<const std::uint8_t> group,
                  std::span<const std::uint8_t> interface) const;
  int membership6(int option, std::span<const std::uint8_t> group, unsigned interfaceIndex) const;

  UniqueFd fd_;
  Family family_ = Family::kIPv4;
};

}  // namespace platform
