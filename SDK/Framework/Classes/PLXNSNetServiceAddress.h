/*
 * Carries an IP address as text with its port and a tag for the address family; the tag is stored
 * as given and not checked against the text.
 */
#pragma once

#include <cstdint>
#include <string>

// One resolved address of a DNS-SD service.
class PLXNSNetServiceAddress {
 public:
  static constexpr std::int32_t kTypeIPv4 = 0;
  static constexpr std::int32_t kTypeIPv6 = 1;

  PLXNSNetServiceAddress(std::int32_t type, std::string IPAddress, std::uint16_t port)
      : type_(type), IPAddress_(std::move(IPAddress)), port_(port) {}

  std::int32_t type() const { return type_; }
  const std::string& IPAddress() const { return IPAddress_; }
  std::uint16_t port() const { return port_; }

  bool operator==(const PLXNSNetServiceAddress&) const = default;

 private:
  std::int32_t type_;
  std::string IPAddress_;
  std::uint16_t port_;
};
