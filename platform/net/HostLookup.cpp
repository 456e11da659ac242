/*
 * Turns a host and port into at most one IPv4 and one IPv6 TCP address through a blocking
 * getaddrinfo call.
 */
#include "platform/net/HostLookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <memory>

namespace platform {

const int HostLookup::kNonRecoverableFailure = EAI_FAIL;

HostLookup::Result HostLookup::lookup(const std::string& host, uint16_t port) {
  Result result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  result.errorCode = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (result.errorCode != 0) return result;
  // Frees the list on every way out, including an exception while addresses are copied. It is
  // created only after the error check, when there is a list to own.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, freeaddrinfo);
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    const auto* begin = reinterpret_cast<const uint8_t*>(entry->ai_addr);
    SocketAddressData address(std::vector<uint8_t>(begin, begin + entry->ai_addrlen));
    if (entry->ai_family == AF_INET && !result.address4) result.address4 = address;
    if (entry->ai_family == AF_INET6 && !result.address6) result.address6 = address;
  }
  // A result with neither family becomes a failure, so an errorCode of 0 guarantees at least one
  // address.
  if (!result.address4 && !result.address6) result.errorCode = kNonRecoverableFailure;
  return result;
}

}  // namespace platform
