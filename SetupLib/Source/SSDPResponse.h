#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One parsed answer to an SSDP search.
class SSDPResponse {
 public:
  // Never fails: text that is not a "200 OK" answer gives a response whose okStatus is false.
  static SSDPResponse SSDPResponseWithHTTPResponse(const std::string& text);

  std::optional<std::string> date;
  std::optional<std::string> location;
  std::optional<std::string> server;
  std::optional<std::string> searchTarget;
  std::optional<std::string> notification;
  // The USN up to its first "::".
  std::optional<std::string> usn;
  std::optional<std::string> bootID;
  // The address the answer came from; set by the scanner that received it.
  std::optional<std::string> host;
  // Seconds of "max-age=" in CACHE-CONTROL; 0 when absent.
  std::int32_t expiration = 0;
  bool okStatus = false;
};
