#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An IPv4 address, kept in host byte order.
struct Ipv4Address {
  std::uint32_t value = 0;

  static constexpr Ipv4Address fromOctets(std::uint8_t a, std::uint8_t b, std::uint8_t c,
                                          std::uint8_t d) {
    return {static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
            static_cast<std::uint32_t>(c) << 8 | d};
  }
  // Dotted-decimal text only; empty for anything else.
  static std::optional<Ipv4Address> parse(std::string_view text);
  std::string description() const;

  // Whether this address lies in destination/prefixLength.
  bool isIn(Ipv4Address destination, int prefixLength) const;

  bool operator==(const Ipv4Address&) const = default;
};

}  // namespace platform
