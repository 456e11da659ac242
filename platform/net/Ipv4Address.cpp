/*
 * Converts between dotted-decimal text and a host-order integer. Bytes are swapped only around
 * inet_pton and inet_ntop, so the prefix test can mask plain integers.
 */
#include "platform/net/Ipv4Address.h"

#include <arpa/inet.h>

namespace platform {

std::optional<Ipv4Address> Ipv4Address::parse(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;  // would cut the text short
  const std::string copy(text);
  in_addr address{};
  if (::inet_pton(AF_INET, copy.c_str(), &address) != 1) return std::nullopt;
  return Ipv4Address{ntohl(address.s_addr)};
}

std::string Ipv4Address::description() const {
  in_addr address{htonl(value)};
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

bool Ipv4Address::isIn(Ipv4Address destination, int prefixLength) const {
  if (prefixLength <= 0) return true;
  // Shifting 32 bits by 32 is undefined, hence the separate cases for 0 and 32. A prefix of 24
  // gives ~0xff, or 0xffffff00.
  const std::uint32_t mask = prefixLength >= 32 ? ~0u : ~((1u << (32 - prefixLength)) - 1);
  return (value & mask) == (destination.value & mask);
}

}  // namespace platform
