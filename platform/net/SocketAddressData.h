#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A socket address held as the bytes of the system's IPv4 (16-byte) or IPv6 (28-byte)
// socket address structure, the form in which addresses travel as data between classes.
class SocketAddressData {
 public:
  static constexpr size_t kIPv4Size = 16;
  static constexpr size_t kIPv6Size = 28;

  SocketAddressData() = default;
  explicit SocketAddressData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  static SocketAddressData ipv4Any(uint16_t port = 0);
  static SocketAddressData ipv6Any(uint16_t port = 0);
  static SocketAddressData ipv4Loopback(uint16_t port = 0);
  static SocketAddressData ipv6Loopback(uint16_t port = 0);
  // A numeric IPv4 or IPv6 host; empty for anything else.
  static std::optional<SocketAddressData> fromNumericHost(const std::string& host, uint16_t port);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }
  // Family and exact size agree with an IPv4 / IPv6 socket address.
  bool isIPv4() const;
  bool isIPv6() const;
  // The address in printed form ("" when it is neither family) and the port in host order.
  std::string host() const;
  uint16_t port() const;
  void setPort(uint16_t port);

  bool operator==(const SocketAddressData&) const = default;

 private:
  std::vector<uint8_t> bytes_;
};

// Reads host and port from address bytes: fewer than 16 bytes, an IPv6 family with fewer
// than 28 bytes, or any family but the two, answer false.
bool hostAndPortFromAddressBytes(const std::vector<uint8_t>& bytes, std::string* host,
                                 uint16_t* port);

}  // namespace platform
