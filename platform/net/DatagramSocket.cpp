/*
 * Wraps UDP sockets and the getaddrinfo resolver, with every address passed around as raw sockaddr
 * bytes. The free functions build those bytes from resolver results or from the any and loopback
 * constants, and the socket methods hand them to the kernel or copy its answers back in the same
 * form. A socket starts in open, which fixes its family. After that, each method makes at most one
 * system call on the shared descriptor and reports failure through its return value. The socket
 * calls do not wait, because the descriptor is non-blocking and polling uses a zero timeout, but
 * name resolution can block.
 */
#include "platform/net/DatagramSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

SocketAddressBytes bytesOf(const void* address, size_t length) {
  const auto* begin = static_cast<const std::uint8_t*>(address);
  return SocketAddressBytes(begin, begin + length);
}

// Wrap the system call directly as the argument, so that nothing runs in between and overwrites
// errno. errno is read only on failure, since a successful call does not reset it.
int result(int rc) {
  return rc == 0 ? 0 : errno;
}

// Error and hang-up count as ready although they are not requested: poll reports them regardless,
// and a caller that then sends or receives gets the pending error instead of waiting for an event
// that may not come.
bool pollFor(int fd, short events) {
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & (events | POLLERR | POLLHUP)) != 0;
}

template <class Address>
std::optional<Address> addressOf(std::span<const std::uint8_t> bytes) {
  // The size has to match exactly, so the 28 bytes of an IPv6 address give an empty result where a
  // 16-byte sockaddr_in is expected.
  if (bytes.size() != sizeof(Address)) return std::nullopt;
  Address address;
  // Copied rather than cast, because a span of bytes guarantees neither the alignment nor the
  // object type that Address needs.
  std::memcpy(&address, bytes.data(), sizeof address);
  return address;
}

}  // namespace

ResolvedDatagramAddresses resolveDatagramAddresses(const std::optional<std::string>& host,
                                                   std::uint16_t port, bool passive) {
  ResolvedDatagramAddresses resolved;
  // A missing host and an empty one are treated alike, and neither reaches getaddrinfo.
  if (!host || host->empty()) {
    if (!passive) {
      resolved.error = EAI_NONAME;
      return resolved;
    }
    resolved.ipv4 = anyAddress(false, port);
    resolved.ipv6 = anyAddress(true, port);
    return resolved;
  }
  // These two names are answered without the resolver, so both families are filled and error stays
  // 0 whatever the system's host configuration says. The match is case-sensitive; other spellings
  // go to getaddrinfo.
  if (*host == "localhost" || *host == "loopback") {
    resolved.ipv4 = loopbackAddress(false, port);
    resolved.ipv6 = loopbackAddress(true, port);
    return resolved;
  }
  addrinfo hints{};
  hints.ai_flags = passive ? AI_PASSIVE : 0;
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type it supports.
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* list = nullptr;
  resolved.error = ::getaddrinfo(host->c_str(), std::to_string(port).c_str(), &hints, &list);
  if (resolved.error != 0) return resolved;
  // The first entry of each family wins: a list of 6a, 4a, 4b gives ipv6 = 6a and ipv4 = 4a. A
  // host with one family leaves the other optional empty while error is still 0.
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && !resolved.ipv4)
      resolved.ipv4 = bytesOf(entry->ai_addr, entry->ai_addrlen);
    else if (entry->ai_family == AF_INET6 && !resolved.ipv6)
      resolved.ipv6 = bytesOf(entry->ai_addr, entry->ai_addrlen);
  }
  ::freeaddrinfo(list);
  return resolved;
}

// Has no shortcut for empty or loopback names, unlike resolveDatagramAddresses: every host goes to
// getaddrinfo, and all IPv4 and IPv6 entries are kept.
DatagramAddressList lookupDatagramAddresses(const std::string& host, std::uint16_t port) {
  DatagramAddressList list;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* found = nullptr;
  list.error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (list.error != 0) return list;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET || entry->ai_family == AF_INET6)
      list.addresses.push_back(bytesOf(entry->ai_addr, entry->ai_addrlen));
  }
  ::freeaddrinfo(found);
  return list;
}

std::string resolverErrorText(int error) {
  return ::gai_strerror(error);
}

// The text is copied into a string at once, because a later strerror call may reuse its buffer.
std::string systemErrorText(int error) {
  return std::strerror(error);
}

// Zero-initialising the structure also clears its filler, flow and scope fields, so equal
// arguments give identical bytes. Ports are stored in network order: 8080 (0x1F90) becomes the
// bytes 1F 90.
SocketAddressBytes anyAddress(bool ipv6, std::uint16_t port) {
  if (ipv6) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_any;
    return bytesOf(&address, sizeof address);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  return bytesOf(&address, sizeof address);
}

// Starts from anyAddress, which has already set family and port, and replaces only the address
// field. The optionals can be dereferenced unchecked because the same ipv6 flag picks both the
// structure built and the one read back.
SocketAddressBytes loopbackAddress(bool ipv6, std::uint16_t port) {
  auto bytes = anyAddress(ipv6, port);
  if (ipv6) {
    auto address = *addressOf<sockaddr_in6>(bytes);
    address.sin6_addr = in6addr_loopback;
    return bytesOf(&address, sizeof address);
  }
  auto address = *addressOf<sockaddr_in>(bytes);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return bytesOf(&address, sizeof address);
}

std::optional<DatagramSocket> DatagramSocket::open(Family family, int* error) {
  const int domain = family == Family::kIPv4 ? AF_INET : AF_INET6;
  // Setting both flags at creation leaves no gap in which another thread could fork and exec with
  // the descriptor still inheritable. Non-blocking mode makes send and receive return EAGAIN
  // instead of waiting.
  const int fd = ::socket(domain, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) {
    if (error) *error = errno;
    return std::nullopt;
  }
  // This belongs before bind, since Linux refuses the change on a bound socket. It lets an IPv4
  // and an IPv6 socket hold the same port side by side.
  if (family == Family::kIPv6) {
    // Each family has its own socket, so the IPv6 one must not take IPv4 traffic as well.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  }
  return DatagramSocket(fd, family);
}

// Call this before bind, which is where the system checks the option.
int DatagramSocket::setReuseAddress(bool on) const {
  const int value = on ? 1 : 0;
  return result(::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &value, sizeof value));
}

// Without this option, sending to a broadcast address fails with EACCES.
int DatagramSocket::setBroadcast(bool on) const {
  const int value = on ? 1 : 0;
  return result(::setsockopt(fd_.get(), SOL_SOCKET, SO_BROADCAST, &value, sizeof value));
}

// Port 0 lets the system pick a free port, which localAddress then reveals.
int DatagramSocket::bind(std::span<const std::uint8_t> address) const {
  return result(::bind(fd_.get(), reinterpret_cast<const sockaddr*>(address.data()),
                       static_cast<socklen_t>(address.size())));
}

// Sends nothing over the network: it records the peer, which allows send without an address,
// limits reception to that peer, and is what peerAddress and maximumTransmissionUnit depend on.
int DatagramSocket::connect(std::span<const std::uint8_t> address) const {
  return result(::connect(fd_.get(), reinterpret_cast<const sockaddr*>(address.data()),
                          static_cast<socklen_t>(address.size())));
}

int DatagramSocket::joinGroup4(std::span<const std::uint8_t> group,
                               std::span<const std::uint8_t> interface) const {
  return membership4(IP_ADD_MEMBERSHIP, group, interface);
}

int DatagramSocket::leaveGroup4(std::span<const std::uint8_t> group,
                                std::span<const std::uint8_t> interface) const {
  return membership4(IP_DROP_MEMBERSHIP, group, interface);
}

int DatagramSocket::joinGroup6(std::span<const std::uint8_t> group, unsigned interfaceIndex) const {
  return membership6(IPV6_JOIN_GROUP, group, interfaceIndex);
}

int DatagramSocket::leaveGroup6(std::span<const std::uint8_t> group,
                                unsigned interfaceIndex) const {
  return membership6(IPV6_LEAVE_GROUP, group, interfaceIndex);
}

int DatagramSocket::membership4(int option, std::span<const std::uint8_t> group,
                                std::span<const std::uint8_t> interface) const {
  const auto groupAddress = addressOf<sockaddr_in>(group);
  const auto interfaceAddress = addressOf<sockaddr_in>(interface);
  if (!groupAddress || !interfaceAddress) return EINVAL;
  ip_mreq request{};
  request.imr_multiaddr = groupAddress->sin_addr;
  request.imr_interface = interfaceAddress->sin_addr;
  return result(::setsockopt(fd_.get(), IPPROTO_IP, option, &request, sizeof request));
}

int DatagramSocket::membership6(int option, std::span<const std::uint8_t> group,
                                unsigned interfaceIndex) const {
  const auto groupAddress = addressOf<sockaddr_in6>(group);
  if (!groupAddress) return EINVAL;
  ipv6_mreq request{};
  // The interface comes from interfaceIndex alone; a scope id inside the group's sockaddr_in6 is
  // not used.
  request.ipv6mr_multiaddr = groupAddress->sin6_addr;
  request.ipv6mr_interface = interfaceIndex;
  return result(::setsockopt(fd_.get(), IPPROTO_IPV6, option, &request, sizeof request));
}

int DatagramSocket::setMulticastInterface4(std::span<const std::uint8_t> interface) const {
  const auto interfaceAddress = addressOf<sockaddr_in>(interface);
  if (!interfaceAddress) return EINVAL;
  return result(::setsockopt(fd_.get(), IPPROTO_IP, IP_MULTICAST_IF, &interfaceAddress->sin_addr,
                             sizeof interfaceAddress->sin_addr));
}

int DatagramSocket::send(std::span<const std::uint8_t> data,
                         std::optional<std::span<const std::uint8_t>> address) const {
  // With a null destination the kernel uses the connected peer, and fails with EDESTADDRREQ if
  // there is none.
  const auto* to = address ? reinterpret_cast<const sockaddr*>(address->data()) : nullptr;
  const auto toLength = address ? static_cast<socklen_t>(address->size()) : 0;
  const ssize_t sent = ::sendto(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL, to, toLength);
  // A datagram goes out whole or not at all, so the byte count needs no check.
  return sent < 0 ? errno : 0;
}

int DatagramSocket::receive(std::size_t maxSize, Datagram& datagram) const {
  // The buffer is grown to full capacity first and cut to the received length afterwards: with
  // maxSize 1500, a 200-byte datagram leaves 200 bytes.
  datagram.bytes.resize(maxSize);
  sockaddr_storage sender{};
  // Goes in as the capacity of sender and comes back as the length the kernel wrote, which is what
  // bytesOf must copy.
  socklen_t senderLength = sizeof sender;
  const ssize_t length = ::recvfrom(fd_.get(), datagram.bytes.data(), maxSize, 0,
                                    reinterpret_cast<sockaddr*>(&sender), &senderLength);
  if (length < 0) {
    // Drops the placeholder bytes from the resize. An empty datagram also leaves bytes empty, so
    // only the return value tells the two apart.
    datagram.bytes.clear();
    return errno;
  }
  datagram.bytes.resize(static_cast<size_t>(length));
  datagram.sender = bytesOf(&sender, senderLength);
  return 0;
}

// Writes into the caller's memory. On failure *length and *sender keep their old values; on
// success both pointers are written, so neither may be null.
int DatagramSocket::receive(std::span<std::uint8_t> buffer, std::size_t* length,
                            SocketAddressBytes* sender) const {
  sockaddr_storage from{};
  socklen_t fromLength = sizeof from;
  const ssize_t count = ::recvfrom(fd_.get(), buffer.data(), buffer.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (count < 0) return errno;
  *length = static_cast<std::size_t>(count);
  *sender = bytesOf(&from, fromLength);
  return 0;
}

bool DatagramSocket::isReadable() const {
  return pollFor(fd_.get(), POLLIN);
}

bool DatagramSocket::isWritable() const {
  return pollFor(fd_.get(), POLLOUT);
}

std::optional<SocketAddressBytes> DatagramSocket::localAddress() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return std::nullopt;
  return bytesOf(&address, length);
}

// Empty on a socket that has not been connected, because getpeername then fails.
std::optional<SocketAddressBytes> DatagramSocket::peerAddress() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return std::nullopt;
  return bytesOf(&address, length);
}

int DatagramSocket::maximumTransmissionUnit() const {
  int mtu = 0;
  socklen_t length = sizeof mtu;
  // Level and option must both match the family the socket was opened with.
  const int level = family_ == Family::kIPv4 ? IPPROTO_IP : IPPROTO_IPV6;
  const int option = family_ == Family::kIPv4 ? IP_MTU : IPV6_MTU;
  return ::getsockopt(fd_.get(), level, option, &mtu, &length) == 0 ? mtu : 0;
}

}  // namespace platform
