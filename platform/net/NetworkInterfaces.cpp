/*
 * Searches the list that getifaddrs returns, read anew on each call. addressesOf leads from an
 * interface name or printed address to socket addresses, and indexOfAddress from an address to its
 * interface index. The unique_ptr frees the list on every return path.
 */
#include "platform/net/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

namespace platform {

NetworkInterfaces::Addresses NetworkInterfaces::addressesOf(const std::string& interfaceOrAddress,
                                                            uint16_t port) {
  Addresses found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, freeifaddrs);
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // getifaddrs also lists interfaces without an address, with a null ifa_addr.
    if (!entry->ifa_addr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    // The list gives no address length, so it follows from the family.
    const size_t size = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    const auto* begin = reinterpret_cast<const uint8_t*>(entry->ifa_addr);
    SocketAddressData address(std::vector<uint8_t>(begin, begin + size));
    // A name can fill both slots, a printed address only the one of its family.
    if (interfaceOrAddress != entry->ifa_name && interfaceOrAddress != address.host()) continue;
    auto& slot = family == AF_INET ? found.address4 : found.address6;
    if (slot) continue;
    address.setPort(port);
    slot = address;
  }
  return found;
}

unsigned NetworkInterfaces::indexOfAddress(const SocketAddressData& address) {
  const bool ipv4 = address.isIPv4();
  if (!ipv4 && !address.isIPv6()) return 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, freeifaddrs);
  const auto* wanted = address.bytes().data();
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != (ipv4 ? AF_INET : AF_INET6)) continue;
    // Only the address bytes count. An IPv6 link-local address present on two interfaces therefore
    // yields the first one listed, as the scope is not compared.
    const bool same =
        ipv4 ? std::memcmp(&reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr,
                           &reinterpret_cast<const sockaddr_in*>(wanted)->sin_addr, 4) == 0
             : std::memcmp(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(wanted)->sin6_addr, 16) == 0;
    // This is 0 as well if the interface has vanished since the list was read.
    if (same) return if_nametoindex(entry->ifa_name);
  }
  return 0;
}

}  // namespace platform
