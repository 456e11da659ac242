#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

// A DNS-SD service instance as a browse reports it. The same instance seen on two interfaces
// or over two protocols counts as two.
struct NetService {
  std::string name;
  std::string type;
  std::string domain;
  int interfaceIndex = -1;
  int protocol = -1;

  bool operator==(const NetService&) const = default;
};

// A resolved service: its host, its addresses (each the bytes of a sockaddr), its port and the
// key/value pairs of its TXT record (a key without "=" has an empty value; of repeated keys the
// first counts).
struct NetServiceRecord {
  NetService service;
  std::string host;
  std::vector<std::vector<std::uint8_t>> addresses;
  std::uint16_t port = 0;
  std::map<std::string, std::vector<std::uint8_t>> txtRecord;
};

}  // namespace platform
