#include "platform/net/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

namespace platform {

NetworkInterfaces::Addresses NetworkInterfaces::addressesOf(const std::string& interfaceOrAddress,
                                                            uint16_t port) {
  Addresses found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, freeifaddrs);
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const size_t size = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    const auto* begin = reinterpret_cast<const uint8_t*>(entry->ifa_addr);
    SocketAddressData address(std::vector<uint8_t>(begin, begin + size));
    if (interfaceOrAddress != entry->ifa_name && interfaceOrAddress != address.host()) continue;
    auto& slot = family == AF_INET ? found.address4 : found.address6;
    if (slot) continue;
    address.setPort(port);
    slot = address;
  }
  return found;
}

}  // namespace platform
